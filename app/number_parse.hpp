// Lenient parsers for the leading number of a piece of text, used for the
// database's fixed-width fields and for option values. They never fail:
// text that holds no number gives 0.
#pragma once

#include <string_view>

namespace elkard {

// Leading decimal integer of text.
//   text: the characters to read; nothing beyond them is looked at.
//   returns: the value, clamped to the range of a 32-bit signed integer.
// Notes:
//   1. Leading white space (blank, \t, \n, \v, \f, \r) is skipped, then an
//      optional + or - sign, then the run of decimal digits; the first other
//      character ends the number ("12-3" is 12).
//   2. No digits after the optional sign: 0.
int parse_int(std::string_view text) noexcept;

// Leading decimal number of text, rounded correctly to the nearest double.
//   text: the characters to read; nothing beyond them is looked at.
//   returns: the value; a magnitude beyond the range of a double gives
//            +/- infinity, one too small gives a subnormal or a signed zero.
// Notes:
//   1. Grammar after the skipped white space: [+|-] digits [. digits]
//      [exponent], with at least one digit in the mantissa (".5" and "5."
//      are numbers); the exponent is one of E e D d, an optional sign and at
//      least one digit, and is taken only when complete ("1.5e" is 1.5).
//   2. The words inf and nan and hexadecimal forms are not numbers: "inf"
//      and "nan" give 0, "0x1A" gives 0.
//   3. No number: +0.0. "-0" gives -0.0.
double parse_decimal(std::string_view text);

}  // namespace elkard
