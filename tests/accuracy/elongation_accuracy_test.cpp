// The tool's elongations on the bundled example database against a
// full-precision computation built on ERFA. The abridged Earth series limits
// the agreement to some 1e-4 degree; a wrong coefficient in it, a frame
// rotation lost or a light-time gone astray moves the Sun or the asteroid by
// arc seconds and shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "app/elongation_filter.hpp"
#include "ephem/ephemeris.hpp"
#include "tests/accuracy/accuracy_survey.hpp"
#include "tests/accuracy/close_approach.hpp"
#include "tests/accuracy/truth_elongation.hpp"

namespace elkard::accuracy {
namespace {

// Measured on the example: median 7.8e-5, 99th percentile 1.4e-4, maximum
// 1.8e-4 degree (0.28, 0.50 and 0.64 arc second).
constexpr double MEDIAN_LIMIT_DEG = 1.5e-4;
constexpr double MAXIMUM_LIMIT_DEG = 3e-4;

TEST(ElongationAccuracy, ExampleDatabaseAgreesWithFullPrecision) {
    const Survey survey = survey_database(ELKARD_SAMPLE_DATABASE);
    ASSERT_EQ(survey.failure, "");
    // Every orbit of the example is an ellipse: none may slip out of the
    // comparison.
    ASSERT_EQ(survey.compared.size(), 500u);
    EXPECT_EQ(survey.left_out, 0u);

    const ErrorSummary summary = summarise(survey.compared);
    std::printf("elongation error, degrees: median %.3e, 99th percentile %.3e, maximum %.3e\n",
                summary.median, summary.percentile_99, summary.maximum);
    EXPECT_LT(summary.median, MEDIAN_LIMIT_DEG);
    EXPECT_LT(summary.maximum, MAXIMUM_LIMIT_DEG);
    for (const RecordComparison& c : worst_records(survey.compared, 3)) {
        std::printf("  record %zu (%.26s): tool %.9f, full precision %.9f\n", c.record,
                    c.name.data(), c.tool, c.truth);
    }
}

// Close approaches, which the example does not hold: bodies placed at 0.005
// to 1 AU from the Earth at epochs from 1990 to 2030, in every direction,
// with velocities that give ellipses of every inclination. The abridged
// series' error in the Earth's position (some 3e-6 AU) turns the direction
// to the Sun by up to about 2e-4 degree and the direction to the asteroid by
// that times 1 AU over its distance: the bound the tool documents is
// 2e-4 degree times (1 + 1 AU / distance). Measured: at most 0.82 of it
// (3.3e-2 degree at 0.005 AU, 2.6e-4 at 1 AU).
TEST(ElongationAccuracy, CloseApproachesWithinTheDistanceScaledBound) {
    constexpr double BOUND_DEG = 2e-4;
    const double distances[] = {0.005, 0.0075, 0.01, 0.02, 0.03, 0.05,
                                0.1,   0.2,    0.3,  0.5,  0.7,  1.0};
    std::mt19937 random(19);
    // Uniform in [-1, 1), from the generator's exactly specified output.
    const auto uniform = [&random] { return static_cast<double>(random()) / 2147483648.0 - 1.0; };

    int compared = 0;
    double worst_share = 0.0;  // largest error over its bound
    for (int year = 1990; year <= 2030; ++year) {
        for (int month = 1; month <= 12; month += 3) {
            const int day = 1 + static_cast<int>(random() % 28);
            for (const double distance : distances) {
                for (int sample = 0; sample < 2; ++sample) {
                    Placement placement{year, month, day, distance, {}, {}};
                    for (double& x : placement.direction) x = uniform();
                    for (double& x : placement.velocity_offset) x = 0.006 * uniform();
                    if (placement.direction[0] == 0.0 && placement.direction[1] == 0.0 &&
                        placement.direction[2] == 0.0) {
                        continue;
                    }
                    const RecordValues values = place_body(placement);
                    if (!(values.eccentricity < 1.0)) continue;
                    const double epoch_jd = epoch_of(values);
                    const double tool = ephem::elongation_at(epoch_jd, orbit_of(values, epoch_jd));
                    const double truth = truth_elongation(values);
                    ASSERT_FALSE(std::isnan(truth)) << year << "-" << month << "-" << day;
                    const double error = std::abs(tool - truth);
                    const double bound = BOUND_DEG * (1.0 + 1.0 / distance);
                    EXPECT_LE(error, bound)
                        << "distance " << distance << " AU, epoch " << year << "-" << month
                        << "-" << day << ": tool " << tool << ", full precision " << truth;
                    worst_share = std::max(worst_share, error / bound);
                    ++compared;
                }
            }
        }
    }
    std::printf("close approaches: %d compared, largest error %.2f of the bound\n", compared,
                worst_share);
    // The velocities are drawn so that nearly every orbit is an ellipse.
    EXPECT_GT(compared, 3500);
}

// The figures on errors of 1 to n degrees, in shuffled order.
TEST(ElongationAccuracy, SummaryOfKnownErrors) {
    struct Case {
        std::size_t n;
        double median, percentile_99;
    };
    for (const Case& c : {Case{100, 50.5, 99.0}, Case{5, 3.0, 5.0}, Case{1000, 500.5, 990.0}}) {
        std::vector<RecordComparison> compared(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            compared[i].record = i + 1;
            compared[i].error = static_cast<double>(i + 1);
        }
        std::shuffle(compared.begin(), compared.end(), std::mt19937(7));
        const ErrorSummary summary = summarise(compared);
        EXPECT_EQ(summary.median, c.median) << c.n;
        EXPECT_EQ(summary.percentile_99, c.percentile_99) << c.n;
        EXPECT_EQ(summary.maximum, static_cast<double>(c.n)) << c.n;
        const std::vector<RecordComparison> worst = worst_records(compared, 2);
        ASSERT_EQ(worst.size(), 2u);
        EXPECT_EQ(worst[0].record, c.n);
        EXPECT_EQ(worst[1].record, c.n - 1);
    }
}

}  // namespace
}  // namespace elkard::accuracy
