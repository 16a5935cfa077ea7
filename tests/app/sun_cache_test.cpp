// The Sun of each epoch, remembered: exactly the Sun the library computes,
// and computed once for each distinct epoch.
#include "app/sun_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"
#include "ephem/frames.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

TEST(SunCache, GivesTheSunOfEachEpochExactly) {
    SunCache suns;
    // Runs of one date interleaved with others, more dates than fit without
    // replacement, a not-a-number and two zeros.
    std::vector<double> dates;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 3000; ++k) {
            dates.push_back(2459800.5);
            dates.push_back(ELEMENTS_EQUINOX_JD + 13.0 * k);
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
        CatalogueLine line;
        epochs.push_back(epoch_of(convert_record(record, line)));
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

}  // namespace
}  // namespace elkard
