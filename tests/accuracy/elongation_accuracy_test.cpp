// The tool's elongations on the bundled example database against a
// full-precision computation built on ERFA. The abridged Earth series limits
// the agreement to some 1e-4 degree; a wrong coefficient in it, a frame
// rotation lost or a light-time gone astray moves the Sun or the asteroid by
// arc seconds and shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/accuracy/accuracy_survey.hpp"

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
