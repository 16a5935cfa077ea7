// parse_int and parse_decimal against hand-checked values and against the C
// library's strtol/strtod restricted to the same grammar.
#include "app/number_parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace elkard {
namespace {

using namespace std::string_literals;

struct IntCase {
    std::string text;
    int expected;
};

TEST(ParseInt, LeadingNumberClampedToInt) {
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    const IntCase cases[] = {
        {"", 0},
        {"      ", 0},
        {"     1", 1},
        {"123456", 123456},
        {"  -42", -42},
        {"+7", 7},
        {"0042", 42},
        {"12-3", 12},       // a sign after the digits ends the number
        {"- 5", 0},         // no blank between sign and digits
        {"+-5", 0},
        {"abc", 0},
        {" \t\n\v\f\r5", 5},  // every kind of leading white space
        {"4\0"s "2", 4},      // a NUL ends the number
        {"2147483647", max},
        {"2147483648", max},
        {"-2147483648", min},
        {"-2147483649", min},
        {"99999999999999999999999", max},
        {"-99999999999999999999999", min},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(parse_int(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ParseInt, ReadsNothingBeyondTheGivenText) {
    const std::string field = "12345678";
    EXPECT_EQ(parse_int(std::string_view(field).substr(0, 4)), 1234);
    EXPECT_EQ(parse_int(std::string_view(field).substr(4, 2)), 56);
}

struct DecimalCase {
    std::string text;
    double expected;
};

TEST(ParseDecimal, GrammarAndRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const DecimalCase cases[] = {
        {"334.3271", 334.3271},
        {"  2.766619", 2.766619},
        {"0.07863576", 0.07863576},
        {"-.5e1", -5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1.5e3", 1500.0},
        {"1.5E+3", 1500.0},
        {"1.5D3", 1500.0},
        {"2.5d-2", 0.025},
        {"1.5e", 1.5},      // incomplete exponent is not part of the number
        {"1e+", 1.0},
        {"7e-x", 7.0},
        {"3.25-1", 3.25},
        {".", 0.0},
        {"-", 0.0},
        {"", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"INFINITY", 0.0},
        {"0x1A", 0.0},
        {"1\0" "5"s, 1.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"9e99999999", inf},
        {"1" + std::string(400, '0'), inf},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        // 15 digits are converted by one division; 16 and 17 are not: their
        // digits no longer make an exact double, or the power of ten is not
        // in the table, and each of these would come out one unit off.
        {".2927700900931384", 0.2927700900931384},
        {"9032765.023411341", 9032765.023411341},
        {"9.292913164562801", 9.292913164562801},
        {"575.88141327247019", 575.88141327247019},
        {"95.895059744735596", 95.895059744735596},
    };
    for (const DecimalCase& c : cases) {
        EXPECT_EQ(parse_decimal(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ParseDecimal, KeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(parse_decimal("-0")));
    EXPECT_TRUE(std::signbit(parse_decimal("-1e-400")));
    EXPECT_FALSE(std::signbit(parse_decimal("-")));  // no number: plain 0
    EXPECT_FALSE(std::signbit(parse_decimal("0")));
}

TEST(ParseDecimal, LongOptionValueWithDExponent) {
    const std::string text = std::string(100, '0') + "1.25D2";
    EXPECT_EQ(parse_decimal(text), 125.0);
}

// strtod reads the same grammar once D and d are spelled e; its alphabet
// here holds no letters that could form inf, nan or hexadecimal numbers.
// Text without a number gives +0, as the C standard has it (one C library,
// MinGW-w64's, returns -0 for a lone minus sign).
double strtod_oracle(std::string text) {
    for (char& c : text) {
        if (c == 'D' || c == 'd') c = 'e';
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0.0 : value;
}

TEST(ParseNumbers, AgreeWithTheCLibraryOnRandomText) {
    const std::string alphabet = " +-.0123456789eEdD\t";
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 14);
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];

        const double expected = strtod_oracle(text);
        const double got = parse_decimal(text);
        ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
            << '"' << text << "\" gave " << got << ", strtod " << expected;

        const long wide = std::strtol(text.c_str(), nullptr, 10);
        const long clamped = std::clamp<long>(wide, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
        ASSERT_EQ(parse_int(text), clamped) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace elkard
