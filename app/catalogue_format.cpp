#include "app/catalogue_format.hpp"

#include <algorithm>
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

// NUL, LF, CR and Ctrl-Z (the end of a file to a Windows text-mode reader).
constexpr bool line_breaking(char c) noexcept {
    return c == '\0' || c == '\n' || c == '\r' || c == '\x1A';
}

// Whether any byte of the line is below 0x1B, the bound of the four above:
// eight bytes at a time (a byte b < n shows as the top bit of
// (b - n) & ~b), since a valid line has none and every line is looked at.
bool may_hold_line_breaking(const CatalogueLine& line) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t TOPS = 0x8080808080808080u;
    constexpr std::uint64_t BOUND = 0x1Bu * ONES;
    std::uint64_t found = 0;
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, sizeof word);
        found |= (word - BOUND) & ~word & TOPS;
    }
    for (; i < line.size(); ++i) found |= static_cast<unsigned char>(line[i]) < 0x1Bu;
    return found != 0;
}

// Width of the asteroid number's digits in "%7d)".
constexpr std::size_t NUMBER_DIGITS_WIDTH = lc::NUMBER.width - 1;

std::string_view text_at(std::span<const char> record, std::size_t offset, std::size_t width) {
    return {record.data() + offset, width};
}

std::string_view field(std::span<const char> record, FieldRange range) {
    return text_at(record, range.offset, range.width);
}

void put(CatalogueLine& line, FieldRange column, std::string_view text) {
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(column.offset));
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
    if (i == WIDTH) return parse_int({text, WIDTH});
    int value = 0;
    for (; i < WIDTH; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit >= 10) return parse_int({text, WIDTH});
        value = value * 10 + static_cast<int>(digit);
    }
    return negative ? -value : value;
}

template <std::size_t WIDTH>
double field_decimal(const char* text) noexcept {
    // As parse_decimal's short form: the digits as a whole number, exact in a
    // double, divided by an exact power of ten.
    static_assert(WIDTH <= 15, "the digits must be exact in a double");
    constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    bool negative = false;
    std::size_t i = number_start<WIDTH>(text, negative);
    std::uint64_t digits = 0;
    std::size_t point = WIDTH;  // none
    bool any_digit = false;
    for (; i < WIDTH; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit < 10) {
            digits = digits * 10 + digit;
            any_digit = true;
        } else if (text[i] == '.' && point == WIDTH) {
            point = i;
        } else {
            return parse_decimal({text, WIDTH});
        }
    }
    if (!any_digit) return parse_decimal({text, WIDTH});
    const double value =
        static_cast<double>(digits) / POWERS_OF_TEN[point == WIDTH ? 0 : WIDTH - 1 - point];
    return negative ? -value : value;
}

// Copies a record field into its line columns and parses it.
template <FieldRange RECORD, FieldRange LINE>
double put_decimal(std::span<const char> record, CatalogueLine& line) noexcept {
    static_assert(RECORD.width == LINE.width);
    const char* text = record.data() + RECORD.offset;
    put(line, LINE, {text, RECORD.width});
    return field_decimal<RECORD.width>(text);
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

    put_number(line, field_int<rf::NUMBER.width>(record.data() + rf::NUMBER.offset));
    put(line, lc::NAME, field(record, rf::NAME));

    put(line, lc::EPOCH_YEAR, field(record, rf::EPOCH_YEAR));
    put(line, lc::EPOCH_MONTH, field(record, rf::EPOCH_MONTH));
    put(line, lc::EPOCH_DAY, field(record, rf::EPOCH_DAY));
    put(line, lc::EPOCH_DAY_FRACTION, EPOCH_DAY_FRACTION_TEXT);
    values.epoch_year = field_int<rf::EPOCH_YEAR.width>(record.data() + rf::EPOCH_YEAR.offset);
    values.epoch_month = field_int<rf::EPOCH_MONTH.width>(record.data() + rf::EPOCH_MONTH.offset);
    values.epoch_day = field_int<rf::EPOCH_DAY.width>(record.data() + rf::EPOCH_DAY.offset);

    values.mean_anomaly = put_decimal<rf::MEAN_ANOMALY, lc::MEAN_ANOMALY>(record, line);
    // The semimajor axis starts where its value does (see SEMIMAJOR_AXIS_FIELD).
    const char* axis = record.data() + semimajor_axis_offset(record);
    put(line, lc::SEMIMAJOR_AXIS, {axis, rf::SEMIMAJOR_AXIS.width});
    values.semimajor_axis = field_decimal<rf::SEMIMAJOR_AXIS.width>(axis);
    values.eccentricity = put_decimal<rf::ECCENTRICITY, lc::ECCENTRICITY>(record, line);
    values.arg_perihelion = put_decimal<rf::ARG_PERIHELION, lc::ARG_PERIHELION>(record, line);
    values.node = put_decimal<rf::NODE, lc::NODE>(record, line);
    values.inclination = put_decimal<rf::INCLINATION, lc::INCLINATION>(record, line);

    put(line, lc::ABS_MAGNITUDE, field(record, rf::ABS_MAGNITUDE));
    put(line, lc::SLOPE, field(record, rf::SLOPE));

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
