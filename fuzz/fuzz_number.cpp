// parse_int and parse_decimal against the C library: the leading number of
// the text is cut out here by its grammar, independently of the parsers, and
// handed to strtol / strtod, which then see only text they read exactly as
// the parsers must (no inf or nan words, no hexadecimal, D and d exponents
// spelled e).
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
    return 0;
}
