#pragma once

namespace ephem {

/// Julian Day of the epoch J2000.0 (2000 January 1, 12h).
inline constexpr double J2000_JD = 2451545.0;

/// Julian centuries from J2000.0 (the time argument of the precession).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 36525
constexpr double centuries_since_j2000(double jd) noexcept { return (jd - J2000_JD) / 36525.0; }

/// Julian millennia from J2000.0 (the time argument of the Earth series).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 365250
constexpr double millennia_since_j2000(double jd) noexcept { return (jd - J2000_JD) / 365250.0; }

/// Units of ten thousand Julian years from J2000.0 (the time argument of the
/// obliquity polynomial).
///   jd:      Julian Day
///   returns: (jd - J2000_JD) / 3652500
constexpr double ten_millennia_since_j2000(double jd) noexcept {
    return (jd - J2000_JD) / 3652500.0;
}

}  // namespace ephem
