#pragma once

namespace ephem {

/// Julian Day of the epoch J2000.0 (2000 January 1, 12h).
inline constexpr double J2000_JD = 2451545.0;

/// Julian centuries from J2000.0 (the time argument of the precession).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 36525
double centuries_since_j2000(double jd) noexcept;

/// Julian millennia from J2000.0 (the time argument of the Earth series).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 365250
double millennia_since_j2000(double jd) noexcept;

/// Units of ten thousand Julian years from J2000.0 (the time argument of the
/// obliquity polynomial).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 3652500
double ten_millennia_since_j2000(double jd) noexcept;

}  // namespace ephem
