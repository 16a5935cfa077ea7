#include "app/catalogue_format.hpp"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/number_parse.hpp"

namespace elkard {
namespace {

// Each copied range keeps its width from record to line.
namespace rf = record_field;
namespace lc = line_column;
static_assert(rf::NAME.width == lc::NAME.width);
static_assert(rf::EPOCH_YEAR.width == lc::EPOCH_YEAR.width);
static_assert(rf::EPOCH_MONTH.width == lc::EPOCH_MONTH.width);
static_assert(rf::EPOCH_DAY.width == lc::EPOCH_DAY.width);
static_assert(rf::MEAN_ANOMALY.width == lc::MEAN_ANOMALY.width);
static_assert(rf::SEMIMAJOR_AXIS.width == lc::SEMIMAJOR_AXIS.width);
static_assert(rf::ECCENTRICITY.width == lc::ECCENTRICITY.width);
static_assert(rf::ARG_PERIHELION.width == lc::ARG_PERIHELION.width);
static_assert(rf::NODE.width == lc::NODE.width);
static_assert(rf::INCLINATION.width == lc::INCLINATION.width);
static_assert(rf::ABS_MAGNITUDE.width == lc::ABS_MAGNITUDE.width);
static_assert(rf::SLOPE.width == lc::SLOPE.width);
static_assert(lc::EPOCH_DAY_FRACTION.width == sizeof EPOCH_DAY_FRACTION_TEXT - 1);
static_assert(lc::SLOPE.end() == LINE_LENGTH);
static_assert(rf::SEMIMAJOR_AXIS.end() <= rf::SEMIMAJOR_AXIS_FIELD.end());
static_assert(RECORD_BYTES_USED <= RECORD_TEXT_LENGTH);
// The epoch's fields follow one another, four, two and two bytes (read at
// once by epoch_digits).
static_assert(rf::EPOCH_YEAR.width == 4 && rf::EPOCH_MONTH.offset == rf::EPOCH_YEAR.end() &&
              rf::EPOCH_MONTH.width == 2 && rf::EPOCH_DAY.offset == rf::EPOCH_MONTH.end() &&
              rf::EPOCH_DAY.width == 2);

// NUL, LF, CR and Ctrl-Z (the end of a file to a Windows text-mode reader).
constexpr bool line_breaking(char c) noexcept {
    return c == '\0' || c == '\n' || c == '\r' || c == '\x1A';
}

// Whether any byte of the line is below 0x1B, the bound of the four above:
// eight bytes at a time, the last eight overlapping those before (a byte
// b < n shows as the top bit of (b - n) & ~b), since a valid line has none
// and every line is looked at.
bool may_hold_line_breaking(const CatalogueLine& line) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t TOPS = 0x8080808080808080u;
    constexpr std::uint64_t BOUND = 0x1Bu * ONES;
    static_assert(LINE_LENGTH >= 8);
    const auto below_bound = [&line](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + at, sizeof word);
        return (word - BOUND) & ~word;
    };
    std::uint64_t found = below_bound(line.size() - 8);
    for (std::size_t i = 0; i + 8 <= line.size(); i += 8) found |= below_bound(i);
    return (found & TOPS) != 0;
}

// Width of the asteroid number's digits in "%7d)".
constexpr std::size_t NUMBER_DIGITS_WIDTH = lc::NUMBER.width - 1;

// Copies a record range into its line columns. The width is fixed, so the
// copy is a few moves rather than a call.
template <FieldRange RECORD, FieldRange LINE>
void copy_field(const char* record, CatalogueLine& line) noexcept {
    static_assert(RECORD.width == LINE.width);
    std::memcpy(line.data() + LINE.offset, record + RECORD.offset, RECORD.width);
}

// Writes value as "%7d)" does; the value has at most six characters of text,
// so it always fits in seven.
void put_number(CatalogueLine& line, int value) {
    const bool negative = value < 0;
    // Widen before negating: the field can never hold INT_MIN, but the
    // arithmetic stays defined for any int.
    long long magnitude = negative ? -static_cast<long long>(value) : value;
    std::size_t pos = lc::NUMBER.offset + NUMBER_DIGITS_WIDTH;
    line[pos] = ')';
    do {
        line[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos > lc::NUMBER.offset);
    if (negative && pos > lc::NUMBER.offset) line[--pos] = '-';
}

// parse_int and parse_decimal of a database field, the same values, with a
// quick path for the shape nearly every field has: blanks, an optional sign,
// then digits (with at most one point in a decimal) up to the end of the
// field. Knowing the width lets the compiler lay the loops out flat; any
// other text goes to the general parsers.
template <std::size_t WIDTH>
std::size_t number_start(const char* text, bool& negative) noexcept {
    std::size_t i = 0;
    while (i < WIDTH && text[i] == ' ') ++i;
    negative = i < WIDTH && text[i] == '-';
    if (i < WIDTH && (text[i] == '-' || text[i] == '+')) ++i;
    return i;
}

template <std::size_t WIDTH>
int field_int(const char* text) noexcept {
    static_assert(WIDTH <= 9, "the value must fit an int without clamping");
    bool negative = false;
    std::size_t i = number_start<WIDTH>(text, negative);
    if (i == WIDTH) return 0;  // blanks, perhaps a sign: no digits
    int value = 0;
    for (; i < WIDTH; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit >= 10) return parse_int({text, WIDTH});
        value = value * 10 + static_cast<int>(digit);
    }
    return negative ? -value : value;
}

// text[0..8) as a word, text[0] in the lowest byte, whatever the machine's
// byte order.
std::uint64_t eight_bytes(const char* text) noexcept {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, text, sizeof word);
    } else {
        for (std::size_t i = 0; i < sizeof word; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        }
    }
    return word;
}

constexpr std::uint64_t BYTE_ONES = 0x0101010101010101u;

// The top bit of each byte of word that is not a digit: b ^ '0' is 0 to 9
// for a digit and only for one, and adding 0x76 to its low seven bits
// reaches the top bit exactly when they are 10 or more, without carrying
// into the next byte.
constexpr std::uint64_t non_digit_bytes(std::uint64_t word) noexcept {
    const std::uint64_t t = word ^ ('0' * BYTE_ONES);
    return (((t & (0x7F * BYTE_ONES)) + 0x76 * BYTE_ONES) | t) & (0x80 * BYTE_ONES);
}

// The last count of the eight bytes at text as a number, when all of them
// are digits: their digit values (the low four bits) in place, the bytes
// before them 0, summed in pairs, fours and the eight, each step one
// multiplication that adds 10, 100 or 10 000 times the leading part of each
// wider lane to its trailing part.
//   count: 1 to 8.
//   returns: false (value untouched) when one of them is not a digit.
bool trailing_digits(const char* text, std::size_t count, std::uint64_t& value) noexcept {
    const std::uint64_t kept = ~std::uint64_t{0} << (8 * (8 - count));
    const std::uint64_t word = eight_bytes(text);
    if ((non_digit_bytes(word) & kept) != 0) return false;
    std::uint64_t digits = word & kept & (0x0F * BYTE_ONES);
    digits = (digits * (10 * 256 + 1)) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
    value = ((digits & 0x0000FFFF0000FFFFu) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
    return true;
}

template <std::size_t WIDTH>
double field_decimal(const char* text) noexcept {
    // As parse_decimal's short form: the digits as a whole number, exact in a
    // double, divided by an exact power of ten. A run of digits, then after a
    // point the rest of the field, digits too, read eight bytes at once.
    static_assert(WIDTH >= 8 && WIDTH <= 15, "eight bytes at the end; digits exact in a double");
    static constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static constexpr std::uint64_t WHOLE_POWERS_OF_TEN[] = {
        1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000};
    const auto general = [text] { return parse_decimal({text, WIDTH}); };
    bool negative = false;
    std::size_t i = number_start<WIDTH>(text, negative);
    const std::size_t first = i;
    std::uint64_t digits = 0;
    for (unsigned digit = 0;
         i < WIDTH && (digit = static_cast<unsigned char>(text[i]) - unsigned{'0'}) < 10; ++i) {
        digits = digits * 10 + digit;
    }
    std::size_t fraction = 0;  // digits after the point
    if (i < WIDTH && text[i] == '.') {
        fraction = WIDTH - 1 - i;
        std::uint64_t fraction_digits = 0;
        if (fraction > 8 || (fraction == 0 && i == first)) return general();
        if (fraction > 0) {
            if (!trailing_digits(text + WIDTH - 8, fraction, fraction_digits)) return general();
            digits = digits * WHOLE_POWERS_OF_TEN[fraction] + fraction_digits;
        }
    } else if (i != WIDTH || i == first) {
        return general();  // no digit, or something other than a point after them
    }
    const double value = static_cast<double>(digits) / POWERS_OF_TEN[fraction];
    return negative ? -value : value;
}

// The epoch's eight bytes yyyymmdd as year, month and day, when all of them
// are digits (as in every sound record): the two-digit numbers of the four
// pairs at once, each byte's digit value (its low four bits) plus ten times
// that of the byte before it, with no carry between bytes (at most 99).
bool epoch_digits(const char* text, RecordValues& values) noexcept {
    const std::uint64_t word = eight_bytes(text);
    if (non_digit_bytes(word) != 0) return false;
    const std::uint64_t t = word & (0x0F * BYTE_ONES);
    const std::uint64_t pairs = ((t * (10 * 256 + 1)) >> 8) & (0x00FF * 0x0001000100010001u);
    const auto pair = [pairs](int i) { return static_cast<int>((pairs >> (16 * i)) & 0xFF); };
    values.epoch_year = pair(0) * 100 + pair(1);
    values.epoch_month = pair(2);
    values.epoch_day = pair(3);
    return true;
}

// Copies a record field into its line columns and parses it.
template <FieldRange RECORD, FieldRange LINE>
double put_decimal(std::span<const char> record, CatalogueLine& line) noexcept {
    copy_field<RECORD, LINE>(record.data(), line);
    return field_decimal<RECORD.width>(record.data() + RECORD.offset);
}

}  // namespace

std::size_t semimajor_axis_offset(std::span<const char> record) noexcept {
    const std::size_t field_start = rf::SEMIMAJOR_AXIS_FIELD.offset;
    for (std::size_t offset = field_start; offset < rf::SEMIMAJOR_AXIS.offset; ++offset) {
        if (record[offset] != ' ') return offset;
    }
    return rf::SEMIMAJOR_AXIS.offset;
}

RecordValues convert_record(std::span<const char> record, CatalogueLine& line) noexcept {
    assert(record.size() >= RECORD_BYTES_USED);
    line.fill(' ');
    RecordValues values;

    const char* bytes = record.data();
    put_number(line, field_int<rf::NUMBER.width>(bytes + rf::NUMBER.offset));
    copy_field<rf::NAME, lc::NAME>(bytes, line);

    copy_field<rf::EPOCH_YEAR, lc::EPOCH_YEAR>(bytes, line);
    copy_field<rf::EPOCH_MONTH, lc::EPOCH_MONTH>(bytes, line);
    copy_field<rf::EPOCH_DAY, lc::EPOCH_DAY>(bytes, line);
    std::memcpy(line.data() + lc::EPOCH_DAY_FRACTION.offset, EPOCH_DAY_FRACTION_TEXT,
                lc::EPOCH_DAY_FRACTION.width);
    if (!epoch_digits(bytes + rf::EPOCH_YEAR.offset, values)) {
        values.epoch_year = field_int<rf::EPOCH_YEAR.width>(bytes + rf::EPOCH_YEAR.offset);
        values.epoch_month = field_int<rf::EPOCH_MONTH.width>(bytes + rf::EPOCH_MONTH.offset);
        values.epoch_day = field_int<rf::EPOCH_DAY.width>(bytes + rf::EPOCH_DAY.offset);
    }

    values.mean_anomaly = put_decimal<rf::MEAN_ANOMALY, lc::MEAN_ANOMALY>(record, line);
    // The semimajor axis starts where its value does (see SEMIMAJOR_AXIS_FIELD).
    const char* axis = bytes + semimajor_axis_offset(record);
    std::memcpy(line.data() + lc::SEMIMAJOR_AXIS.offset, axis, rf::SEMIMAJOR_AXIS.width);
    values.semimajor_axis = field_decimal<rf::SEMIMAJOR_AXIS.width>(axis);
    values.eccentricity = put_decimal<rf::ECCENTRICITY, lc::ECCENTRICITY>(record, line);
    values.arg_perihelion = put_decimal<rf::ARG_PERIHELION, lc::ARG_PERIHELION>(record, line);
    values.node = put_decimal<rf::NODE, lc::NODE>(record, line);
    values.inclination = put_decimal<rf::INCLINATION, lc::INCLINATION>(record, line);

    copy_field<rf::ABS_MAGNITUDE, lc::ABS_MAGNITUDE>(bytes, line);
    copy_field<rf::SLOPE, lc::SLOPE>(bytes, line);

    // A damaged database may hold bytes that a reader of the catalogue takes
    // for the end of a line or of the file; the line keeps its width.
    if (may_hold_line_breaking(line)) {
        for (char& c : line) {
            if (line_breaking(c)) c = ' ';
        }
    }
    return values;
}

}  // namespace elkard
