#include "app/number_parse.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace elkard {
namespace {

constexpr bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Position of the first character after the leading white space.
constexpr std::size_t skip_space(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

constexpr std::size_t skip_digits(std::string_view text, std::size_t i) noexcept {
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

// Decimal order of magnitude of an unsigned number in the grammar of
// parse_decimal (exponent letter already 'e'): the power of ten of its first
// non-zero digit. Only its sign matters, to tell overflow from underflow.
std::int64_t order_of_magnitude(std::string_view number) noexcept {
    const std::size_t e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    std::int64_t order = first < point ? static_cast<std::int64_t>(point - first - 1)
                                       : -static_cast<std::int64_t>(first - point);
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t i = e + 1;
        const bool negative = number[i] == '-';
        if (number[i] == '+' || number[i] == '-') ++i;
        for (; i < number.size(); ++i) {
            exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
        }
        if (negative) exponent = -exponent;
    }
    return order + exponent;
}

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Up to this many digits, the digits as a whole number and the power of ten
// are both exact doubles, so one division gives the correctly rounded value.
constexpr int SHORT_DIGITS = 15;

// Converts an unsigned decimal number made of digits, '.', 'e' and an
// exponent sign, already checked against the grammar.
double convert_unsigned(std::string_view number) noexcept {
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        return order_of_magnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

}  // namespace

int parse_int(std::string_view text) noexcept {
    std::size_t i = skip_space(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, saturating just beyond the 32-bit range.
    constexpr std::int64_t saturation = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > saturation) magnitude = saturation;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    return static_cast<int>(value < lowest ? lowest : value > highest ? highest : value);
}

double parse_decimal(std::string_view text) {
    std::size_t i = skip_space(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Mantissa, gathering its digits on the way for the short form that
    // every database field takes. Beyond SHORT_DIGITS the gathered value is
    // not used (and may wrap, harmlessly: it is unsigned).
    const std::size_t start = i;
    std::uint64_t digits = 0;
    int digit_count = 0;
    int fraction_count = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digit_count) {
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i, ++fraction_count) {
            digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
        }
        digit_count += fraction_count;
    }
    if (digit_count == 0) return 0.0;

    // The exponent belongs to the number only when it is complete.
    std::size_t end = i;
    std::size_t exponent_letter = std::string_view::npos;
    if (end < text.size() &&
        (text[end] == 'E' || text[end] == 'e' || text[end] == 'D' || text[end] == 'd')) {
        std::size_t j = end + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponent_end = skip_digits(text, j);
        if (exponent_end > j) {
            exponent_letter = end;
            end = exponent_end;
        }
    }

    double value = 0.0;
    const std::string_view number = text.substr(start, end - start);
    if (exponent_letter == std::string_view::npos && digit_count <= SHORT_DIGITS) {
        value = static_cast<double>(digits) / EXACT_POWERS_OF_TEN[fraction_count];
    } else if (exponent_letter == std::string_view::npos || text[exponent_letter] == 'e') {
        value = convert_unsigned(number);
    } else {
        // Spell the exponent letter as 'e' for the converter. Database fields
        // are short and fit on the stack; only an option value can be longer.
        const std::size_t letter = exponent_letter - start;
        std::array<char, 64> local;
        if (number.size() <= local.size()) {
            number.copy(local.data(), number.size());
            local[letter] = 'e';
            value = convert_unsigned(std::string_view(local.data(), number.size()));
        } else {
            std::string copy(number);
            copy[letter] = 'e';
            value = convert_unsigned(copy);
        }
    }
    return negative ? -value : value;
}

}  // namespace elkard
