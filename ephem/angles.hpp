// Angles: the conversion constants between degrees and radians, and the
// reduction of an angle to one turn, of a time angle to one day and of an
// angle to a latitude.
#pragma once

namespace ephem {

inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;

/// Reduces an angle to one turn.
///   x:       degrees
///   returns: degrees, 0 to 360
/// Notes:
///   1. 360 itself only when x is negative and so close to a multiple of 360
///      that the remainder plus 360 rounds to 360.
///   2. A remainder of -0 stays -0 (normalize_degrees(-360) is -0); not-a-number
///      passes through and the infinities give not-a-number.
double normalize_degrees(double x) noexcept;

/// Reduces a time angle to one day.
///   x:       hours
///   returns: hours, 0 to 24
/// Notes:
///   1. As normalize_degrees, with 24 in place of 360.
double normalize_hours(double x) noexcept;

/// Folds an angle into the range of a latitude.
///   x:       degrees
///   returns: degrees, -90 to 90: the latitude of the point reached by turning
///            through x from the equator over the pole
/// Notes:
///   1. The angle first goes through normalize_degrees, so a small negative
///      angle passes through 360 and comes back rounded to the spacing of
///      doubles near 360 (about 6e-14 degree).
double fold_latitude(double x) noexcept;

}  // namespace ephem
