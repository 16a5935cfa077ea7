// The keep-or-drop decision: hand-built orbits at opposition and conjunction,
// degenerate elements, and every record of the bundled database checked
// against an elongation worked out by a different route.
#include "app/elongation_filter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/number_parse.hpp"
#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/time_arguments.hpp"
#include "tests/stress/orbit_samples.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

using testing::make_record;

// A record dated 2022 Aug 9 with the given orbit fields (texts as they stand
// in the database).
struct OrbitText {
    const char* mean_anomaly = "  0.0000";
    const char* arg_perihelion = "  0.000000";
    const char* node = "  0.000000";
    const char* inclination = " 0.000000";
    const char* eccentricity = "0.00000000";
    const char* semimajor_axis = "  40.00000000";
};

std::string orbit_record(const OrbitText& o, const char* name = "Test") {
    return make_record({{0, "     9"},
                        {7, name},
                        {106, "20220809"},
                        {115, o.mean_anomaly},
                        {126, o.arg_perihelion},
                        {137, o.node},
                        {148, o.inclination},
                        {158, o.eccentricity},
                        {168, o.semimajor_axis}});
}

RecordValues values_of(const std::string& record) {
    CatalogueLine line;
    return convert_record(record, line);
}

// A circular orbit of 40 AU, placed (by a search over the field values) so
// that the body stands exactly opposite the Sun, or exactly behind it, at
// its epoch.
const OrbitText AT_OPPOSITION{.arg_perihelion = "316.110964", .inclination = "-0.002791"};
const OrbitText AT_CONJUNCTION{.arg_perihelion = "136.111013", .inclination = "-0.002793"};

// Two records of one orbit, 90 degrees apart along it.
const OrbitText EARLY{.mean_anomaly = " 10.0000",
                      .arg_perihelion = " 30.000000",
                      .node = " 80.000000",
                      .inclination = " 5.000000",
                      .eccentricity = "0.10000000",
                      .semimajor_axis = "   2.50000000"};
const OrbitText LATE = [] {
    OrbitText late = EARLY;
    late.mean_anomaly = "100.0000";
    return late;
}();

// The orbit of EARLY stretched to an eccentricity of exactly 1.
const OrbitText ECCENTRICITY_ONE = [] {
    OrbitText one = EARLY;
    one.eccentricity = "1.00000000";
    return one;
}();

// Cosine of the elongation by the law of cosines, before any clamping. For a
// circular orbit the radius vector is exactly a.
double raw_elongation_cosine(const RecordValues& values) {
    const double jd = epoch_of(values);
    const ephem::OrbitElements el = orbit_of(values, jd);
    const ephem::Vector3 sun = ephem::sun_equatorial_rectangular(jd, el.equinox_jd);
    const double sun_distance = std::sqrt((sun.y * sun.y + sun.x * sun.x) + sun.z * sun.z);
    const double delta = ephem::compute_ephemeris(el, jd).astrometric_distance;
    const double r = values.semimajor_axis;
    return ((sun_distance * sun_distance + delta * delta) - r * r) /
           (delta * (sun_distance + sun_distance));
}

TEST(KeepRecord, OppositionPassesEvenTheHighestMinimum) {
    const RecordValues values = values_of(orbit_record(AT_OPPOSITION));
    // Rounding puts the cosine just below -1: without clamping the
    // elongation would not be a number and the record would be lost.
    EXPECT_LT(raw_elongation_cosine(values), -1.0);
    EXPECT_TRUE(keep_record(values, 180.0));
}

TEST(KeepRecord, ConjunctionPassesOnlyAZeroMinimum) {
    const RecordValues values = values_of(orbit_record(AT_CONJUNCTION));
    EXPECT_GT(raw_elongation_cosine(values), 1.0);
    EXPECT_TRUE(keep_record(values, 0.0));
    EXPECT_FALSE(keep_record(values, 1e-9));
}

TEST(KeepRecord, DegenerateElements) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* what;
        OrbitText orbit;
        bool kept_at_zero;
        bool kept_at_tiny;
    } cases[] = {
        // At the Sun: elongation exactly 0.
        {"blank semimajor axis", {.semimajor_axis = "             "}, true, false},
        {"zero semimajor axis", {.semimajor_axis = "   0.00000000"}, true, false},
        {"zero axis, non-zero mean anomaly",
         {.mean_anomaly = "123.4567", .semimajor_axis = "   0.00000000"}, true, false},
        // Not a number: never kept.
        {"hyperbolic orbit", {.eccentricity = "1.50000000", .semimajor_axis = "   2.50000000"},
         false, false},
        {"eccentricity just above 1",
         {.eccentricity = "1.00000001", .semimajor_axis = "   2.50000000"}, false, false},
        // Exactly 1 still gives a number (a straight-line orbit out from the
        // Sun), so the record is tested like any other.
        {"eccentricity exactly 1", ECCENTRICITY_ONE, true, true},
    };
    for (const auto& c : cases) {
        const RecordValues values = values_of(orbit_record(c.orbit));
        EXPECT_EQ(keep_record(values, 0.0), c.kept_at_zero) << c.what;
        EXPECT_EQ(keep_record(values, tiny), c.kept_at_tiny) << c.what;
    }
}

TEST(KeepRecord, PositionAlongTheOrbitDecides) {
    const RecordValues a = values_of(orbit_record(EARLY));
    const RecordValues b = values_of(orbit_record(LATE));
    const double elongation_a = ephem::elongation_at(epoch_of(a), orbit_of(a, epoch_of(a)));
    const double elongation_b = ephem::elongation_at(epoch_of(b), orbit_of(b, epoch_of(b)));
    ASSERT_GT(std::fabs(elongation_a - elongation_b), 1.0);
    const double between = (elongation_a + elongation_b) / 2;
    EXPECT_NE(keep_record(a, between), keep_record(b, between));
    EXPECT_TRUE(keep_record(a, std::min(elongation_a, elongation_b)));
    EXPECT_TRUE(keep_record(b, std::min(elongation_a, elongation_b)));
}

TEST(OrbitOf, PerihelionFromEpochAndMeanMotion) {
    OrbitText o;
    o.mean_anomaly = " 90.0000";
    o.semimajor_axis = "   4.00000000";  // mean motion: k / 8 degrees per day
    const RecordValues values = values_of(orbit_record(o));
    const double epoch = epoch_of(values);
    EXPECT_EQ(epoch, 2459800.5);  // 2022 Aug 9, 0h
    const ephem::OrbitElements el = orbit_of(values, epoch);
    EXPECT_EQ(el.equinox_jd, ephem::julian_day(2000, 1, 1.0));
    // A quarter of the period of 4^1.5 = 8 Gaussian years of 365.2568983 days.
    EXPECT_NEAR(el.perihelion_jd, epoch - 2.0 * 365.2568983, 1e-6);
}

// Elongation from the Sun's vector and the body's light-time corrected
// direction, as atan2 of the cross and dot products: a second route to the
// angle the library finds by the law of cosines.
double elongation_by_vectors(const RecordValues& values) {
    const double jd = epoch_of(values);
    const ephem::OrbitElements el = orbit_of(values, jd);
    const ephem::EphemerisResult result = ephem::compute_ephemeris(el, jd);
    const ephem::Vector3 s = ephem::sun_equatorial_rectangular(jd, el.equinox_jd);
    const double ra = result.astrometric_ra * 15.0 * ephem::DEG_TO_RAD;
    const double dec = result.astrometric_dec * ephem::DEG_TO_RAD;
    const ephem::Vector3 b{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra),
                           std::sin(dec)};
    const double cx = s.y * b.z - s.z * b.y;
    const double cy = s.z * b.x - s.x * b.z;
    const double cz = s.x * b.y - s.y * b.x;
    const double dot = s.x * b.x + s.y * b.y + s.z * b.z;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * ephem::RAD_TO_DEG;
}

TEST(KeepRecord, BundledDatabaseAgreesWithASecondRoute) {
    const auto records = testing::records_of(testing::sample_database());
    ASSERT_EQ(records.size(), 500u);
    int kept_at_90 = 0;
    for (const std::string& record : records) {
        const RecordValues values = values_of(record);
        const double expected = elongation_by_vectors(values);
        ASSERT_TRUE(std::isfinite(expected)) << record.substr(0, 25);
        for (const double threshold : {0.0, 10.0, 30.0, 60.0, 90.0, 120.0, 150.0, 179.0}) {
            if (std::fabs(expected - threshold) < 1e-6) continue;  // too close to call
            EXPECT_EQ(keep_record(values, threshold), expected >= threshold)
                << record.substr(0, 25) << " at " << threshold << ": " << expected;
        }
        kept_at_90 += expected >= 90.0;
    }
    // The thresholds cut through the database, not beside it.
    EXPECT_GT(kept_at_90, 100);
    EXPECT_LT(kept_at_90, 400);
}

// --- the fast path: batches and the remembered Sun ----------------------------

TEST(SunCache, GivesTheSunOfEachEpochExactly) {
    SunCache suns;
    // Runs of one date interleaved with others, more dates than fit without
    // replacement, a not-a-number and two zeros.
    std::vector<double> dates;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 3000; ++k) {
            dates.push_back(2459800.5);
            dates.push_back(2451544.5 + 13.0 * k);
        }
    }
    dates.insert(dates.end(), {std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, 2459800.5});
    for (const double jd : dates) {
        const ephem::Vector3 got = suns.at(jd);
        const ephem::Vector3 expected = ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << jd;
    }
}

// The bundled database's records, repeated and interleaved as a large file
// has them: each distinct epoch costs one Sun.
TEST(SunCache, ComputesEachEpochOnce) {
    std::vector<double> epochs;
    for (const std::string& record : testing::records_of(testing::sample_database())) {
        epochs.push_back(epoch_of(values_of(record)));
    }
    std::vector<double> distinct = epochs;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_GT(distinct.size(), 10u);
    SunCache suns;
    for (int round = 0; round < 20; ++round) {
        for (const double jd : epochs) suns.at(jd);
    }
    EXPECT_EQ(suns.computed(), distinct.size());
}

// Every record's decision from the batch equals keep_record's, in every lane
// position and for every batch size.
void expect_batches_match(const std::vector<std::string>& records, double min_elongation) {
    std::vector<RecordValues> values;
    for (const std::string& record : records) values.push_back(values_of(record));
    SunCache suns;
    for (std::size_t count = 1; count <= FILTER_BATCH; ++count) {
        for (std::size_t first = 0; first < values.size(); first += count) {
            std::array<RecordValues, FILTER_BATCH> batch{};
            const std::size_t n = std::min(count, values.size() - first);
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(first), n, batch.begin());
            std::array<bool, FILTER_BATCH> keep{};
            keep_records(batch, n, min_elongation, suns, keep);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(keep[i], keep_record(values[first + i], min_elongation))
                    << "record " << first + i << " in a batch of " << count;
            }
        }
    }
}

// Records with random bytes in the orbit fields: blanks, digits, signs,
// points, exponents and garbage.
std::vector<std::string> damaged_records(std::size_t count) {
    constexpr char ALPHABET[] = "0123456789      .-+eEdD\0x";
    const std::string alphabet(ALPHABET, sizeof ALPHABET - 1);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> records = testing::records_of(testing::sample_database());
    records.resize(count);
    for (std::string& record : records) {
        for (std::size_t offset = 106; offset < 181; ++offset) {
            if (random() % 4 == 0) record[offset] = alphabet[pick(random)];
        }
    }
    return records;
}

TEST(KeepRecords, BatchesDecideAsSingleRecords) {
    const auto records = testing::records_of(testing::sample_database());
    for (const double threshold : {0.0, 30.0, 120.0}) expect_batches_match(records, threshold);
    expect_batches_match(damaged_records(300), 0.0);
    expect_batches_match(damaged_records(300), 45.0);
}

// --- decisions at the edge ----------------------------------------------------
//
// Orbits where the predicate is least sure, ordinary orbits over a few
// synodic periods and elements that are not numbers, each decided at its own
// exact elongation (printed with %.17g and read back as -e reads it), one
// double above and below, 1e-12 and 1e-9 degree above and below, and at
// fixed minimums from -1 to 200 degrees: every decision must be the exact
// one, in every lane, whatever the other lanes hold.

struct EdgeCase {
    std::string what;
    ephem::OrbitElements el;
    double jd;
};

constexpr double EPOCH_2022 = 2459800.5;  // 2022 Aug 9

ephem::OrbitElements with_mean_anomaly(double a, double e, double i, double w, double node,
                                       double mean_anomaly, double jd) {
    return {a, e, i, w, node, ELEMENTS_EQUINOX_JD, ephem::time_of_perihelion(jd, mean_anomaly, a)};
}

// A body at a heliocentric position, moving as the Earth does.
EdgeCase placed(const std::string& what, ephem::Vector3 position, double jd) {
    const ephem::Vector3 before =
        ephem::sun_equatorial_rectangular(jd - 0.5, ELEMENTS_EQUINOX_JD);
    const ephem::Vector3 after =
        ephem::sun_equatorial_rectangular(jd + 0.5, ELEMENTS_EQUINOX_JD);
    const ephem::Vector3 v{-(after.x - before.x), -(after.y - before.y), -(after.z - before.z)};
    return {what, stress::elements_from_state(position, v, jd), jd};
}

// An orbit whose light-time subtraction jd - tau lies on the boundary between
// two doubles: the perihelion argument is bisected between two values whose
// instants differ.
EdgeCase light_time_on_a_boundary() {
    const auto instant = [](double w) {
        const ephem::OrbitElements el =
            with_mean_anomaly(3.1, 0.2, 12.0, w, 40.0, 80.0, EPOCH_2022);
        return EPOCH_2022 - ephem::compute_ephemeris(el, EPOCH_2022).geometric_light_time;
    };
    double low = 10.0;
    double high = 10.0 + 1e-6;
    while (instant(low) == instant(high)) high += 1e-6;
    for (int i = 0; i < 60 && std::nextafter(low, high) != high; ++i) {
        const double mid = (low + high) / 2;
        (instant(mid) == instant(low) ? low : high) = mid;
    }
    return {"light-time on a rounding boundary",
            with_mean_anomaly(3.1, 0.2, 12.0, high, 40.0, 80.0, EPOCH_2022), EPOCH_2022};
}

std::vector<EdgeCase> edge_cases() {
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const ephem::Vector3 sun =
        ephem::sun_equatorial_rectangular(EPOCH_2022, ELEMENTS_EQUINOX_JD);
    const auto along_sun_line = [&](double k) {  // heliocentric: the Earth is -sun
        return ephem::Vector3{-sun.x * k, -sun.y * k, -sun.z * k};
    };
    std::vector<EdgeCase> cases = {
        {"Ceres", with_mean_anomaly(2.7666, 0.0786, 10.587, 73.53, 80.27, 334.33, EPOCH_2022),
         EPOCH_2022},
        {"largest bound: a 2000, e 0.995, angles 3600",
         with_mean_anomaly(2000.0, 0.995, 3600.0, -3600.0, 3600.0, 0.01, EPOCH_2022), EPOCH_2022},
        {"a 2000 at aphelion", with_mean_anomaly(2000.0, 0.9, 33.0, 100.0, 20.0, 180.0, EPOCH_2022),
         EPOCH_2022},
        {"a just above 2000",
         with_mean_anomaly(2000.000001, 0.5, 3.0, 10.0, 20.0, 30.0, EPOCH_2022), EPOCH_2022},
        {"e 0.995 at perihelion", with_mean_anomaly(1.5, 0.995, 5.0, 10.0, 20.0, 1e-7, EPOCH_2022),
         EPOCH_2022},
        {"e just above 0.995", with_mean_anomaly(1.5, 0.99500001, 5.0, 10.0, 20.0, 1.0, EPOCH_2022),
         EPOCH_2022},
        {"a 0.3", with_mean_anomaly(0.3, 0.1, 5.0, 10.0, 20.0, 250.0, EPOCH_2022), EPOCH_2022},
        placed("beyond the Earth, opposite the Sun", along_sun_line(1.5), EPOCH_2022),
        placed("between the Earth and the Sun", along_sun_line(0.5), EPOCH_2022),
        placed("behind the Sun", along_sun_line(-1.2), EPOCH_2022),
        light_time_on_a_boundary(),
        // Outside the domain.
        {"e exactly 1", with_mean_anomaly(2.5, 1.0, 5.0, 30.0, 80.0, 10.0, EPOCH_2022), EPOCH_2022},
        {"e above 1", with_mean_anomaly(2.5, 1.2, 5.0, 30.0, 80.0, 10.0, EPOCH_2022), EPOCH_2022},
        {"negative e", with_mean_anomaly(2.5, -0.5, 5.0, 30.0, 80.0, 10.0, EPOCH_2022), EPOCH_2022},
        {"negative a",
         {-1.0, 0.1, 5.0, 30.0, 80.0, ELEMENTS_EQUINOX_JD, EPOCH_2022 - 100.0},
         EPOCH_2022},
        {"zero a", {0.0, 0.1, 5.0, 30.0, 80.0, ELEMENTS_EQUINOX_JD, EPOCH_2022}, EPOCH_2022},
        {"huge angle", with_mean_anomaly(2.5, 0.1, 5.0, 1e20, 80.0, 10.0, EPOCH_2022), EPOCH_2022},
        {"infinite node", with_mean_anomaly(2.5, 0.1, 5.0, 30.0, INF, 10.0, EPOCH_2022),
         EPOCH_2022},
        {"huge mean anomaly", with_mean_anomaly(2.5, 0.1, 5.0, 30.0, 80.0, 1e300, EPOCH_2022),
         EPOCH_2022},
        {"far epoch", with_mean_anomaly(2.5, 0.1, 5.0, 30.0, 80.0, 10.0, 5e6), 5e6},
        {"another equinox",
         {2.5, 0.1, 5.0, 30.0, 80.0, ephem::J2000_JD, EPOCH_2022 - 300.0},
         EPOCH_2022},
    };
    // Ordinary orbits over a few synodic periods.
    const ephem::OrbitElements ordinary[] = {
        with_mean_anomaly(2.3617, 0.0888, 7.142, 151.2, 103.81, 20.0, EPOCH_2022),
        with_mean_anomaly(1.4581, 0.2227, 10.83, 178.9, 304.3, 250.0, EPOCH_2022),
        with_mean_anomaly(5.2, 0.45, 162.0, 30.0, 200.0, 100.0, EPOCH_2022),
        with_mean_anomaly(0.62, 0.3, 24.0, 300.0, 15.0, 10.0, EPOCH_2022),
        with_mean_anomaly(3.0, 0.0, 35.0, 0.0, 60.0, 45.0, EPOCH_2022),
    };
    for (const ephem::OrbitElements& el : ordinary) {
        for (int k = 0; k < 8; ++k) {
            const double jd = EPOCH_2022 - 1500.0 + 385.25 * k;
            cases.push_back({"ordinary orbit at " + std::to_string(jd), el, jd});
        }
    }
    // Values that are not numbers, field by field, and in the date.
    for (const double value : {NaN, INF, -INF}) {
        const std::string which = std::isnan(value) ? "not a number" : "infinite";
        for (const auto& [name, field] :
             {std::pair{"a", &ephem::OrbitElements::semimajor_axis},
              std::pair{"e", &ephem::OrbitElements::eccentricity},
              std::pair{"i", &ephem::OrbitElements::inclination},
              std::pair{"equinox", &ephem::OrbitElements::equinox_jd},
              std::pair{"T", &ephem::OrbitElements::perihelion_jd}}) {
            EdgeCase c = cases.front();
            c.el.*field = value;
            c.what = std::string(name) + " " + which;
            cases.push_back(c);
        }
        EdgeCase c = cases.front();
        c.jd = value;
        c.what = "date " + which;
        cases.push_back(c);
    }
    // Close approaches down to 1e-5 AU, built from a position and a velocity.
    stress::Random random{11};
    for (const double distance : {1e-2, 1e-3, 1e-4, 1e-5}) {
        for (int k = 0; k < 3; ++k) {
            const stress::OrbitAt o =
                stress::close_approach(random, EPOCH_2022 + 37.0 * k, distance, 0.003);
            cases.push_back({"close approach at " + std::to_string(distance) + " AU", o.el, o.jd});
        }
    }
    return cases;
}

// The minimum as -e would give it: printed, then read back by the tool's parser.
double as_typed(double minimum) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", minimum);
    return parse_decimal(text);
}

TEST(ElongationsAtLeast, DecideExactlyAtTheEdge) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    const std::vector<EdgeCase> cases = edge_cases();
    const ephem::PredicateEquinox j2000(ephem::J2000_JD);
    ephem::PredicateWork work;
    ephem::PredicateWork j2000_work;
    int edges = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const double x = ephem::elongation_at(cases[c].jd, cases[c].el);
        std::vector<double> minimums = {-1.0,  0.0,   -0.0,  1e-300, 30.0,
                                        90.0,  179.9, 180.0, 181.0,  200.0,
                                        std::numeric_limits<double>::quiet_NaN()};
        if (!std::isnan(x)) {
            ASSERT_EQ(as_typed(x), x);
            minimums.insert(minimums.end(),
                            {as_typed(x), std::nextafter(x, INF), std::nextafter(x, -INF),
                             x + 1e-12, x - 1e-12, x + 1e-9, x - 1e-9});
        }
        // The case in every lane in turn, the others holding the other cases.
        for (std::size_t lane = 0; lane < ephem::PREDICATE_BATCH; ++lane) {
            ephem::PredicateOrbits el;
            ephem::PredicateLanes jd;
            ephem::PredicateSuns sun;
            ephem::PredicateLanes exact;
            for (std::size_t i = 0; i < ephem::PREDICATE_BATCH; ++i) {
                const EdgeCase& other = cases[(c + cases.size() + i - lane) % cases.size()];
                el[i] = other.el;
                jd[i] = other.jd;
                sun[i] = ephem::sun_equatorial_rectangular(other.jd, other.el.equinox_jd);
                exact[i] = ephem::elongation_at(other.jd, other.el);
            }
            for (const double minimum : minimums) {
                // The catalogue's equinox served fast, and then J2000.0's.
                for (const ephem::PredicateEquinox* equinox : {&stress::ELEMENTS_EQUINOX, &j2000}) {
                    const ephem::PredicateDecisions keep =
                        ephem::elongations_at_least(*equinox, el, jd, sun, minimum,
                                                    equinox == &j2000 ? j2000_work : work);
                    for (std::size_t i = 0; i < ephem::PREDICATE_BATCH; ++i) {
                        ASSERT_EQ(keep[i], exact[i] >= minimum)
                            << cases[(c + cases.size() + i - lane) % cases.size()].what << " at "
                            << minimum << " (elongation " << exact[i] << ", equinox "
                            << equinox->jd() << " served)";
                    }
                }
                ++edges;
            }
        }
    }
    // The edges were decided exactly, much of the rest by the estimate.
    EXPECT_GT(work.exact, 0u);
    EXPECT_GT(work.certified, work.lanes / 4);
    EXPECT_GT(j2000_work.certified, 0u);  // the orbit referred to J2000.0
    EXPECT_GT(edges, 1000);
}

// Where the estimate cannot prove its side it says so: the light-time on a
// boundary and every orbit outside the domain are not certified, and where it
// is certified the exact cosine lies within the bound.
// The estimate for a case held in every lane, with the equinox set up.
ephem::ElongationEstimate estimate_of(const ephem::PredicateEquinox& equinox, const EdgeCase& c) {
    ephem::PredicateOrbits el;
    ephem::PredicateLanes jd;
    ephem::PredicateSuns sun;
    el.fill(c.el);
    jd.fill(c.jd);
    sun.fill(ephem::sun_equatorial_rectangular(c.jd, c.el.equinox_jd));
    return ephem::estimate_elongation_cosines(equinox, el, jd, sun)[0];
}

TEST(EstimateElongationCosines, CertifiesOnlyWhatItCanProve) {
    for (const EdgeCase& c : edge_cases()) {
        const ephem::ElongationEstimate x = estimate_of(stress::ELEMENTS_EQUINOX, c);
        const bool outside = c.what.find("above") != std::string::npos ||
                             c.what.find("e exactly 1") != std::string::npos ||
                             c.what.find("negative") != std::string::npos ||
                             c.what.find("zero a") != std::string::npos ||
                             c.what.find("huge") != std::string::npos ||
                             c.what.find("infinite") != std::string::npos ||
                             c.what.find("not a number") != std::string::npos ||
                             c.what.find("far epoch") != std::string::npos ||
                             c.what.find("equinox") != std::string::npos ||
                             c.what.find("boundary") != std::string::npos;
        if (outside) {
            EXPECT_FALSE(x.certified) << c.what;
            if (c.what == "another equinox") {
                // Served fast once the caller sets that equinox up.
                const ephem::PredicateEquinox own(c.el.equinox_jd);
                const ephem::ElongationEstimate y = estimate_of(own, c);
                ASSERT_TRUE(y.certified);
                const double exact = std::cos(ephem::elongation_at(c.jd, c.el) * ephem::DEG_TO_RAD);
                EXPECT_LE(std::fabs(y.cosine - exact), y.bound / 4);
                // And the catalogue's equinox is then another one.
                EXPECT_FALSE(estimate_of(own, edge_cases().front()).certified);
            }
            continue;
        }
        ASSERT_TRUE(x.certified) << c.what;
        const double exact = std::cos(ephem::elongation_at(c.jd, c.el) * ephem::DEG_TO_RAD);
        EXPECT_LE(std::fabs(x.cosine - exact), x.bound / 4) << c.what;
        EXPECT_LT(x.bound, 1e-8 + 2e-12 / x.distance) << c.what;  // useful: 1/D grows
    }
}

// An equinox so far off that its obliquity overflows makes the exact
// elongation not a number even for an orbit that keeps well clear of the
// Earth (the fuzzer's find: such an orbit must not be kept from its
// elements alone).
TEST(ElongationsAtLeast, AnEquinoxWithoutAnObliquityServesNone) {
    for (const double far : {1e93, -1e93, 1e300}) {
        const ephem::OrbitElements el{2.77, 0.08, 10.6, 73.0, 80.3, far,
                                      ephem::time_of_perihelion(EPOCH_2022, 120.0, 2.77)};
        ASSERT_TRUE(std::isnan(ephem::elongation_at(EPOCH_2022, el))) << far;
        const ephem::PredicateEquinox equinox(far);
        ephem::PredicateOrbits lanes;
        ephem::PredicateLanes jd;
        ephem::PredicateSuns sun;
        lanes.fill(el);
        jd.fill(EPOCH_2022);
        sun.fill(ephem::sun_equatorial_rectangular(EPOCH_2022, far));
        for (const double minimum : {-1.0, 0.0, 30.0}) {
            const ephem::PredicateDecisions keep =
                ephem::elongations_at_least(equinox, lanes, jd, sun, minimum);
            for (const bool k : keep) EXPECT_FALSE(k) << far << " " << minimum;
        }
    }
}

// The filter in whole runs of the tool.
struct FilterRun {
    int exit_status;
    std::string summary;               // the two count lines
    std::vector<std::string> names;    // the names of the lines written
    std::string catalogue;
};

FilterRun run_with(const std::string& database, const std::vector<std::string>& args) {
    testing::ScratchDir dir;
    testing::write_file(dir / "elkard.dat", database);
    const testing::RunResult run = testing::run_elkard(dir.path(), args);
    FilterRun result{run.exit_status, {}, {}, {}};
    const std::size_t counts = run.output.find("Number of asteroids processed");
    if (counts != std::string::npos) {
        result.summary = run.output.substr(counts, run.output.find("Asteroid catalog") - counts);
    }
    if (run.exit_status == 0) result.catalogue = testing::read_file(dir / "asteroid.cat");
    for (std::size_t at = 0; at < result.catalogue.size(); at += LINE_WITH_END_LENGTH) {
        const std::string name = result.catalogue.substr(at + 8, 18);
        result.names.push_back(name.substr(0, name.find(' ')));
    }
    return result;
}

std::string counts(int processed, int written) {
    return "Number of asteroids processed: " + std::to_string(processed) +
           "\nNumber of asteroids written to file: " + std::to_string(written) + "\n";
}

TEST(FilteredRun, HandBuiltDatabase) {
    const std::string database =
        orbit_record(AT_OPPOSITION, "Opposition") + "\n" +
        orbit_record(AT_CONJUNCTION, "Conjunction") + "\n" +
        orbit_record({.semimajor_axis = "             "}, "AtTheSun") + "\n" +
        orbit_record({.eccentricity = "1.50000000", .semimajor_axis = "   2.50000000"},
                     "Hyperbolic") + "\n" +
        orbit_record(EARLY, "Early") + "\n" + orbit_record(LATE, "Late") + "\n";

    const FilterRun all = run_with(database, {});
    EXPECT_EQ(all.exit_status, 0);
    EXPECT_EQ(all.summary, counts(6, 5));  // the hyperbolic orbit is dropped, still counted
    EXPECT_EQ(all.names, (std::vector<std::string>{"Opposition", "Conjunction", "AtTheSun",
                                                   "Early", "Late"}));

    EXPECT_EQ(run_with(database, {"-e", "0"}).catalogue, all.catalogue);

    const FilterRun highest = run_with(database, {"-e", "180"});
    EXPECT_EQ(highest.summary, counts(6, 1));
    EXPECT_EQ(highest.names, std::vector<std::string>{"Opposition"});

    const RecordValues a = values_of(orbit_record(EARLY));
    const RecordValues b = values_of(orbit_record(LATE));
    const double between = (elongation_by_vectors(a) + elongation_by_vectors(b)) / 2;
    const FilterRun split = run_with(database, {"-e", std::to_string(between)});
    EXPECT_EQ(split.summary, counts(6, 2));
    const std::string nearer_opposition =
        elongation_by_vectors(a) > elongation_by_vectors(b) ? "Early" : "Late";
    EXPECT_EQ(split.names, (std::vector<std::string>{"Opposition", nearer_opposition}));
}

// The edge of the elliptic domain: an eccentricity of exactly 1 is written
// and filtered like any other, one just above it never.
TEST(FilteredRun, EccentricityOfOneIsTheLastThatIsWritten) {
    const std::string database =
        orbit_record(ECCENTRICITY_ONE, "One") + "\n" +
        orbit_record({.eccentricity = "1.00000001", .semimajor_axis = "   2.50000000"},
                     "AboveOne") + "\n";
    const double elongation = elongation_by_vectors(values_of(orbit_record(ECCENTRICITY_ONE)));
    ASSERT_TRUE(std::isfinite(elongation));

    const FilterRun all = run_with(database, {});
    EXPECT_EQ(all.summary, counts(2, 1));
    EXPECT_EQ(all.names, std::vector<std::string>{"One"});
    EXPECT_EQ(run_with(database, {"-e", std::to_string(elongation - 1e-3)}).names,
              std::vector<std::string>{"One"});
    EXPECT_EQ(run_with(database, {"-e", std::to_string(elongation + 1e-3)}).summary,
              counts(2, 0));
}

TEST(FilteredRun, BundledDatabase) {
    const std::string database = testing::sample_database();
    const FilterRun all = run_with(database, {});
    EXPECT_EQ(all.summary, counts(500, 500));
    EXPECT_EQ(run_with(database, {"-e", "0"}).catalogue, all.catalogue);

    for (const double threshold : {30.0, 90.0, 150.0}) {
        std::vector<std::string> expected;
        for (const std::string& record : testing::records_of(database)) {
            if (elongation_by_vectors(values_of(record)) >= threshold) {
                CatalogueLine line;
                convert_record(record, line);
                expected.emplace_back(line.begin(), line.end());
            }
        }
        const FilterRun filtered = run_with(database, {"-e", std::to_string(threshold)});
        EXPECT_EQ(filtered.summary, counts(500, static_cast<int>(expected.size())));
        std::string catalogue;
        for (const std::string& line : expected) catalogue += line + "\r\n";
        EXPECT_EQ(filtered.catalogue, catalogue) << "at " << threshold;
    }
}

// The catalogue the tool writes equals the one built record by record with
// the plain keep_record, on the bundled database and on damaged records.
TEST(FilteredRun, SameCatalogueAsThePlainPath) {
    const struct {
        const char* what;
        std::vector<std::string> records;
    } databases[] = {{"bundled", testing::records_of(testing::sample_database())},
                     {"damaged", damaged_records(500)}};
    for (const auto& database : databases) {
        std::string text;
        for (const std::string& record : database.records) text += record + "\n";
        for (const double threshold : {0.0, 30.0}) {
            std::string expected;
            int written = 0;
            for (const std::string& record : database.records) {
                CatalogueLine line;
                if (keep_record(convert_record(record, line), threshold)) {
                    expected += std::string(line.begin(), line.end()) + "\r\n";
                    ++written;
                }
            }
            const FilterRun run = run_with(text, {"-e", std::to_string(threshold)});
            EXPECT_EQ(run.summary, counts(static_cast<int>(database.records.size()), written))
                << database.what;
            EXPECT_EQ(run.catalogue, expected) << database.what << " at " << threshold;
        }
    }
}

}  // namespace
}  // namespace elkard
