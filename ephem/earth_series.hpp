#pragma once

#include <iterator>

#include "ephem/vector3.hpp"

namespace ephem {

/// One periodic term of the Earth series: a * cos(b + c * tau), tau in Julian
/// millennia from J2000.0.
struct SeriesTerm {
    double a;  ///< amplitude: 1e-8 rad (longitude, latitude) or 1e-8 AU (radius)
    double b;  ///< phase at J2000.0, rad
    double c;  ///< frequency, rad per Julian millennium
};

// Heliocentric coordinates of the Earth, abridged from the VSOP87 theory,
// version B: mean ecliptic and equinox of J2000.0, which are fixed, so the
// longitude carries no precession and the latitude drifts secularly (EARTH_B1)
// as the ecliptic of date moves away from the ecliptic of J2000.0.
// Each coordinate is X0 + X1 tau + X2 tau^2 + X3 tau^3 + X4 tau^4, with Xk the
// sum of the terms of table EARTH_Xk. Rows stand in non-increasing order of a.

/// L0: coefficient of tau^0 in the longitude, 1e-8 rad; 64 terms.
inline constexpr SeriesTerm EARTH_L0[] = {
    {175347046.0, 0.0, 0.0},
    {3341656.0, 4.6692568, 6283.07585},
    {34894.0, 4.6261, 12566.1517},
    {3497.0, 2.7441, 5753.3849},
    {3418.0, 2.8289, 3.5231},
    {3136.0, 3.6277, 77713.7715},
    {2676.0, 4.4181, 7860.4194},
    {2343.0, 6.1352, 3930.2097},
    {1324.0, 0.7425, 11506.7698},
    {1273.0, 2.0371, 529.691},
    {1199.0, 1.1096, 1577.3435},
    {990.0, 5.233, 5884.927},
    {902.0, 2.045, 26.298},
    {857.0, 3.508, 398.149},
    {780.0, 1.179, 5223.694},
    {753.0, 2.533, 5507.553},
    {505.0, 4.583, 18849.228},
    {492.0, 4.205, 775.523},
    {357.0, 2.92, 0.067},
    {317.0, 5.849, 11790.629},
    {284.0, 1.899, 796.298},
    {271.0, 0.315, 10977.079},
    {243.0, 0.345, 5486.778},
    {206.0, 4.806, 2544.314},
    {205.0, 1.869, 5573.143},
    {202.0, 2.458, 6069.777},
    {156.0, 0.833, 213.299},
    {132.0, 3.411, 2942.463},
    {126.0, 1.083, 20.775},
    {115.0, 0.645, 0.98},
    {103.0, 0.636, 4694.003},
    {102.0, 0.976, 15720.839},
    {102.0, 4.267, 7.114},
    {99.0, 6.21, 2146.17},
    {98.0, 0.68, 155.42},
    {86.0, 5.98, 161000.69},
    {85.0, 1.3, 6275.96},
    {85.0, 3.67, 71430.7},
    {80.0, 1.81, 17260.15},
    {79.0, 3.04, 12036.46},
    {75.0, 1.76, 5088.63},
    {74.0, 3.5, 3154.69},
    {74.0, 4.68, 801.82},
    {70.0, 0.83, 9437.76},
    {62.0, 3.98, 8827.39},
    {61.0, 1.82, 7084.9},
    {57.0, 2.78, 6286.6},
    {56.0, 4.39, 14143.5},
    {56.0, 3.47, 6279.55},
    {52.0, 0.19, 12139.55},
    {52.0, 1.33, 1748.02},
    {51.0, 0.28, 5856.48},
    {49.0, 0.49, 1194.45},
    {41.0, 5.37, 8429.24},
    {41.0, 2.4, 19651.05},
    {39.0, 6.17, 10447.39},
    {37.0, 6.04, 10213.29},
    {37.0, 2.57, 1059.38},
    {36.0, 1.71, 2352.87},
    {36.0, 1.78, 6812.77},
    {33.0, 0.59, 17789.85},
    {30.0, 0.44, 83996.85},
    {30.0, 2.74, 1349.87},
    {25.0, 3.16, 4690.48},
};
static_assert(std::size(EARTH_L0) == 64);

/// L1: coefficient of tau^1 in the longitude, 1e-8 rad; 34 terms.
inline constexpr SeriesTerm EARTH_L1[] = {
    {628307584999.0, 0.0, 0.0},
    {206059.0, 2.678235, 6283.07585},
    {4303.0, 2.6351, 12566.1517},
    {425.0, 1.59, 3.523},
    {119.0, 5.796, 26.298},
    {109.0, 2.966, 1577.344},
    {93.0, 2.59, 18849.23},
    {72.0, 1.14, 529.69},
    {68.0, 1.87, 398.15},
    {67.0, 4.41, 5507.55},
    {59.0, 2.89, 5223.69},
    {56.0, 2.17, 155.42},
    {45.0, 0.4, 796.3},
    {36.0, 0.47, 775.52},
    {29.0, 2.65, 7.11},
    {21.0, 5.43, 0.98},
    {19.0, 1.85, 5486.78},
    {19.0, 4.97, 213.3},
    {17.0, 2.99, 6275.96},
    {16.0, 0.03, 2544.31},
    {16.0, 1.43, 2146.17},
    {15.0, 1.21, 10977.08},
    {12.0, 2.83, 1748.02},
    {12.0, 3.26, 5088.63},
    {12.0, 5.27, 1194.45},
    {12.0, 2.08, 4694.0},
    {11.0, 0.77, 553.57},
    {10.0, 1.3, 6286.6},
    {10.0, 4.24, 1349.87},
    {9.0, 2.7, 242.73},
    {9.0, 5.64, 951.72},
    {8.0, 5.3, 2352.87},
    {6.0, 2.65, 9437.76},
    {6.0, 4.67, 4690.48},
};
static_assert(std::size(EARTH_L1) == 34);

/// L2: coefficient of tau^2 in the longitude, 1e-8 rad; 20 terms.
inline constexpr SeriesTerm EARTH_L2[] = {
    {8722.0, 1.0725, 6283.0758},
    {991.0, 3.1416, 0.0},
    {295.0, 0.437, 12566.152},
    {27.0, 0.05, 3.52},
    {16.0, 5.19, 26.3},
    {16.0, 3.69, 155.42},
    {9.0, 0.3, 18849.23},
    {9.0, 2.06, 77713.77},
    {7.0, 0.83, 775.52},
    {5.0, 4.66, 1577.34},
    {4.0, 1.03, 7.11},
    {4.0, 3.44, 5573.14},
    {3.0, 5.14, 796.3},
    {3.0, 6.05, 5507.55},
    {3.0, 1.19, 242.73},
    {3.0, 6.12, 529.69},
    {3.0, 0.3, 398.15},
    {3.0, 2.28, 553.57},
    {2.0, 4.38, 5223.69},
    {2.0, 3.75, 0.98},
};
static_assert(std::size(EARTH_L2) == 20);

/// L3: coefficient of tau^3 in the longitude, 1e-8 rad; 7 terms.
inline constexpr SeriesTerm EARTH_L3[] = {
    {289.0, 5.842, 6283.076},
    {21.0, 6.05, 12566.15},
    {3.0, 5.2, 155.42},
    {3.0, 3.14, 0.0},
    {1.0, 4.72, 3.52},
    {1.0, 5.97, 242.73},
    {1.0, 5.54, 18849.23},
};
static_assert(std::size(EARTH_L3) == 7);

/// L4: coefficient of tau^4 in the longitude, 1e-8 rad; 2 terms.
inline constexpr SeriesTerm EARTH_L4[] = {
    {8.0, 4.14, 6283.08},
    {1.0, 3.28, 12566.15},
};
static_assert(std::size(EARTH_L4) == 2);

/// B0: coefficient of tau^0 in the latitude, 1e-8 rad; 5 terms.
inline constexpr SeriesTerm EARTH_B0[] = {
    {280.0, 3.199, 84334.662},
    {102.0, 5.422, 5507.553},
    {80.0, 3.88, 5223.69},
    {44.0, 3.7, 2352.87},
    {32.0, 4.0, 1577.34},
};
static_assert(std::size(EARTH_B0) == 5);

/// B1: coefficient of tau^1 in the latitude, 1e-8 rad; 7 terms.
inline constexpr SeriesTerm EARTH_B1[] = {
    {227778.0, 3.413766, 6283.07585},
    {3806.0, 3.3706, 12566.1517},
    {3620.0, 0.0, 0.0},
    {72.0, 3.33, 18849.23},
    {8.0, 3.89, 5507.55},
    {8.0, 1.79, 5223.69},
    {6.0, 5.2, 2352.87},
};
static_assert(std::size(EARTH_B1) == 7);

/// B2: coefficient of tau^2 in the latitude, 1e-8 rad; 4 terms.
inline constexpr SeriesTerm EARTH_B2[] = {
    {9721.0, 5.1519, 6283.07585},
    {233.0, 3.1416, 0.0},
    {134.0, 0.644, 12566.152},
    {7.0, 1.07, 18849.23},
};
static_assert(std::size(EARTH_B2) == 4);

/// B3: coefficient of tau^3 in the latitude, 1e-8 rad; 3 terms.
inline constexpr SeriesTerm EARTH_B3[] = {
    {276.0, 0.595, 6283.076},
    {17.0, 3.14, 0.0},
    {4.0, 0.12, 12566.15},
};
static_assert(std::size(EARTH_B3) == 3);

/// B4: coefficient of tau^4 in the latitude, 1e-8 rad; 2 terms.
inline constexpr SeriesTerm EARTH_B4[] = {
    {6.0, 2.27, 6283.08},
    {1.0, 0.0, 0.0},
};
static_assert(std::size(EARTH_B4) == 2);

/// R0: coefficient of tau^0 in the radius vector, 1e-8 AU; 40 terms.
inline constexpr SeriesTerm EARTH_R0[] = {
    {100013989.0, 0.0, 0.0},
    {1670700.0, 3.0984635, 6283.07585},
    {13956.0, 3.05525, 12566.1517},
    {3084.0, 5.1985, 77713.7715},
    {1628.0, 1.1739, 5753.3849},
    {1576.0, 2.8469, 7860.4194},
    {925.0, 5.453, 11506.77},
    {542.0, 4.564, 3930.21},
    {472.0, 3.661, 5884.927},
    {346.0, 0.964, 5507.553},
    {329.0, 5.9, 5223.694},
    {307.0, 0.299, 5573.143},
    {243.0, 4.273, 11790.629},
    {212.0, 5.847, 1577.344},
    {186.0, 5.022, 10977.079},
    {175.0, 3.012, 18849.228},
    {110.0, 5.055, 5486.778},
    {98.0, 0.89, 6069.78},
    {86.0, 5.69, 15720.84},
    {86.0, 1.27, 161000.69},
    {65.0, 0.27, 17260.15},
    {63.0, 0.92, 529.69},
    {57.0, 2.01, 83996.85},
    {56.0, 5.24, 71430.7},
    {49.0, 3.25, 2544.31},
    {47.0, 2.58, 775.52},
    {45.0, 5.54, 9437.76},
    {43.0, 6.01, 6275.96},
    {39.0, 5.36, 4694.0},
    {38.0, 2.39, 8827.39},
    {37.0, 0.83, 19651.05},
    {37.0, 4.9, 12139.55},
    {36.0, 1.67, 12036.46},
    {35.0, 1.84, 2942.46},
    {33.0, 0.24, 7084.9},
    {32.0, 0.18, 5088.63},
    {32.0, 1.78, 398.15},
    {28.0, 1.21, 6286.6},
    {28.0, 1.9, 6279.55},
    {26.0, 4.59, 10447.39},
};
static_assert(std::size(EARTH_R0) == 40);

/// R1: coefficient of tau^1 in the radius vector, 1e-8 AU; 10 terms.
inline constexpr SeriesTerm EARTH_R1[] = {
    {103019.0, 1.10749, 6283.07585},
    {1721.0, 1.0644, 12566.1517},
    {702.0, 3.142, 0.0},
    {32.0, 1.02, 18849.23},
    {31.0, 2.84, 5507.55},
    {25.0, 1.32, 5223.69},
    {18.0, 1.42, 1577.34},
    {10.0, 5.91, 10977.08},
    {9.0, 1.42, 6275.96},
    {9.0, 0.27, 5486.78},
};
static_assert(std::size(EARTH_R1) == 10);

/// R2: coefficient of tau^2 in the radius vector, 1e-8 AU; 6 terms.
inline constexpr SeriesTerm EARTH_R2[] = {
    {4359.0, 5.7846, 6283.0758},
    {124.0, 5.579, 12566.152},
    {12.0, 3.14, 0.0},
    {9.0, 3.63, 77713.77},
    {6.0, 1.87, 5573.14},
    {3.0, 5.47, 18849.23},
};
static_assert(std::size(EARTH_R2) == 6);

/// R3: coefficient of tau^3 in the radius vector, 1e-8 AU; 2 terms.
inline constexpr SeriesTerm EARTH_R3[] = {
    {145.0, 4.273, 6283.076},
    {7.0, 3.92, 12566.15},
};
static_assert(std::size(EARTH_R3) == 2);

/// R4: coefficient of tau^4 in the radius vector, 1e-8 AU; 1 term.
inline constexpr SeriesTerm EARTH_R4[] = {
    {4.0, 2.56, 6283.08},
};
static_assert(std::size(EARTH_R4) == 1);

/// Heliocentric ecliptic longitude of the Earth.
///   jd:      Julian Day (TD; used as given)
///   returns: degrees, 0 to 360, mean ecliptic and equinox of J2000.0
double earth_longitude(double jd) noexcept;

/// Heliocentric ecliptic latitude of the Earth.
///   jd:      Julian Day (TD)
///   returns: degrees, -90 to 90, mean ecliptic of J2000.0
/// Notes:
///   1. Below an arcsecond near J2000.0; centuries away the motion of the
///      ecliptic (EARTH_B1) takes it to a few hundredths of a degree.
double earth_latitude(double jd) noexcept;

/// Distance of the Earth from the Sun.
///   jd:      Julian Day (TD)
///   returns: AU
double earth_radius(double jd) noexcept;

/// Geometric geocentric position of the Sun.
///   jd:      Julian Day (TD)
///   returns: AU, rectangular, mean ecliptic and equinox of J2000.0 (the frame
///            of the series)
/// Notes:
///   1. No aberration, nutation, light-time or time-scale correction.
Vector3 sun_ecliptic_rectangular(double jd) noexcept;

}  // namespace ephem
