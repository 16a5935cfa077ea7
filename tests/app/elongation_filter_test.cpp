// The keep-or-drop decision of the tool: hand-built orbits at opposition and
// conjunction, degenerate elements, every record of the bundled database
// checked against an elongation worked out by a different route, batches
// (with runs of one epoch and the Sun remembered), and whole runs. (The library's predicate and estimate
// have their own tests in tests/ephem.)
#include "app/elongation_filter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/frames.hpp"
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

// --- the fast path: batches ----------------------------------------------------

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
