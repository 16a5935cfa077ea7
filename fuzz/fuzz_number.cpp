// parse_int and parse_decimal against the C library: the leading number of
// the text is cut out here by its grammar, independently of the parsers, and
// handed to strtol / strtod, which then see only text they read exactly as
// the parsers must (no inf or nan words, no hexadecimal, D and d exponents
// spelled e).
//
// The record cut reads its fields by quicker paths of its own; their values
// must be these parsers' of the same bytes, bit for bit: the text (its first
// bytes, blanks after) is put in every numeric field of a record.
//
// Input: the text, any bytes. It is handed over in a buffer of exactly its
// own size with no terminator, so a read past its end is an
// AddressSanitizer report.
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/catalogue_format.hpp"
#include "app/number_parse.hpp"
#include "fuzz/check.hpp"

namespace {

bool is_blank(char c) { return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    [[nodiscard]] bool more() const { return at < text.size(); }
    [[nodiscard]] char peek() const { return text[at]; }
};

// White space, then an optional sign, appended to out.
void take_blank_and_sign(Cursor& c, std::string& out) {
    while (c.more() && is_blank(c.peek())) ++c.at;
    if (c.more() && (c.peek() == '+' || c.peek() == '-')) out += c.text[c.at++];
}

std::size_t take_digits(Cursor& c, std::string& out) {
    std::size_t n = 0;
    for (; c.more() && is_digit(c.peek()); ++c.at, ++n) out += c.peek();
    return n;
}

// The leading integer: [sign] digits. Empty when there is none.
std::string integer_text(std::string_view text) {
    Cursor c{text};
    std::string out;
    take_blank_and_sign(c, out);
    return take_digits(c, out) > 0 ? out : std::string();
}

// The leading decimal: [sign] digits [. digits] [exponent], at least one
// mantissa digit; an exponent (E e D d, optional sign, digits) only when
// complete, always spelled 'e'. Empty when there is none.
std::string decimal_text(std::string_view text) {
    Cursor c{text};
    std::string out;
    take_blank_and_sign(c, out);
    std::size_t digits = take_digits(c, out);
    if (c.more() && c.peek() == '.') {
        out += '.';
        ++c.at;
        digits += take_digits(c, out);
    }
    if (digits == 0) return {};
    if (c.more() && std::strchr("EeDd", c.peek()) != nullptr && c.peek() != '\0') {
        Cursor exponent = c;
        std::string tail = "e";
        ++exponent.at;
        if (exponent.more() && (exponent.peek() == '+' || exponent.peek() == '-')) {
            tail += exponent.text[exponent.at++];
        }
        if (take_digits(exponent, tail) > 0) out += tail;
    }
    return out;
}

int int_oracle(std::string_view text) {
    const std::string number = integer_text(text);
    if (number.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    const long wide = std::strtol(number.c_str(), &end, 10);
    FUZZ_REQUIRE(*end == '\0');  // strtol read exactly the cut text
    if (wide > INT_MAX) return INT_MAX;
    if (wide < INT_MIN) return INT_MIN;
    return static_cast<int>(wide);
}

double decimal_oracle(std::string_view text) {
    const std::string number = decimal_text(text);
    if (number.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    FUZZ_REQUIRE(*end == '\0');  // strtod read exactly the cut text
    return value;
}

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The text in each numeric field of a blank record (the semimajor axis at
// its usual place, the two bytes before it blank), and the cut's values
// against parse_int and parse_decimal of each field's bytes.
void check_record_fields(std::string_view text) {
    namespace rf = elkard::record_field;
    const elkard::FieldRange fields[] = {rf::EPOCH_YEAR,     rf::EPOCH_MONTH,    rf::EPOCH_DAY,
                                         rf::MEAN_ANOMALY,   rf::ARG_PERIHELION, rf::NODE,
                                         rf::INCLINATION,    rf::ECCENTRICITY,   rf::SEMIMAJOR_AXIS};
    std::string record(elkard::RECORD_LENGTH_LF, ' ');
    record.back() = '\n';
    for (const elkard::FieldRange f : fields) {
        text.substr(0, f.width).copy(record.data() + f.offset, f.width);
    }
    // The eight epoch bytes are also read at once: the text across them.
    std::string across = record;
    text.substr(0, 8).copy(across.data() + rf::EPOCH_YEAR.offset, 8);
    for (const std::string* r : {&record, &across}) {
        elkard::CatalogueLine line;
        const elkard::RecordValues values = elkard::convert_record(*r, line);
        const auto bytes = [r](elkard::FieldRange f) {
            return std::string_view(r->data() + f.offset, f.width);
        };
        FUZZ_REQUIRE(values.epoch_year == elkard::parse_int(bytes(rf::EPOCH_YEAR)));
        FUZZ_REQUIRE(values.epoch_month == elkard::parse_int(bytes(rf::EPOCH_MONTH)));
        FUZZ_REQUIRE(values.epoch_day == elkard::parse_int(bytes(rf::EPOCH_DAY)));
        FUZZ_REQUIRE(same_bits(values.mean_anomaly, elkard::parse_decimal(bytes(rf::MEAN_ANOMALY))));
        FUZZ_REQUIRE(same_bits(values.arg_perihelion, elkard::parse_decimal(bytes(rf::ARG_PERIHELION))));
        FUZZ_REQUIRE(same_bits(values.node, elkard::parse_decimal(bytes(rf::NODE))));
        FUZZ_REQUIRE(same_bits(values.inclination, elkard::parse_decimal(bytes(rf::INCLINATION))));
        FUZZ_REQUIRE(same_bits(values.eccentricity, elkard::parse_decimal(bytes(rf::ECCENTRICITY))));
        FUZZ_REQUIRE(same_bits(values.semimajor_axis,
                               elkard::parse_decimal(bytes(rf::SEMIMAJOR_AXIS))));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    const std::string_view text(copy.get(), size);

    FUZZ_REQUIRE(elkard::parse_int(text) == int_oracle(text));

    const double value = elkard::parse_decimal(text);
    const double expected = decimal_oracle(text);
    FUZZ_REQUIRE(!std::isnan(value));
    // Bit for bit: the sign of a zero and the rounding of the last place count.
    FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected));

    check_record_fields(text);
    return 0;
}
