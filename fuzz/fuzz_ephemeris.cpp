// Any orbital elements and instant, not-a-number, infinities, subnormals and
// huge values included: no sanitizer report, an elongation and a phase angle
// in [0, 180] or not a number (and a number for any ordinary elliptic orbit),
// the same bits on a second call, the same values with the Sun handed in, and
// a Kepler solution that is always finite. The elongation predicate decides
// every lane exactly as the single ephemeris does, at the input's minimum and
// on and beside each lane's own elongation, its certified estimates lie
// within their bounds, and the filter's decisions with the Sun cached per
// epoch are keep_record's.
//
// Input: a mode byte, a count byte, a minimum elongation (8 bytes), then up
// to eight lanes of eight 64-bit words; missing bytes are zero. Each lane
// gives an orbit (semimajor axis, eccentricity, inclination, argument of
// perihelion, node, equinox, perihelion), an instant, and a database record's
// values made of the same words. In raw mode (even mode byte) the doubles are
// taken bit for bit; otherwise each is brought into the range of a real orbit
// and date, so that the ordinary paths are fuzzed as well.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"
#include "ephem/angles.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/kepler.hpp"
#include "fuzz/check.hpp"

namespace {

constexpr std::size_t LANES = ephem::LANES;
constexpr std::size_t WORDS_PER_LANE = 8;
constexpr std::size_t HEADER = 2 + sizeof(double);
static_assert(elkard::FILTER_BATCH >= LANES, "one input fits one batch of the filter");
static_assert(sizeof(ephem::EphemerisResult) == 18 * sizeof(double));

bool same_bits(const ephem::EphemerisResult& a, const ephem::EphemerisResult& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two routes to one value: the same bits, or both not a number. The sign and
// payload of a not-a-number depend on the order of the operands of an
// addition or a product, which compilers are free to swap, so they cannot be
// the same on every build. (The same call twice must give the same bits.)
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

bool same_value(const ephem::EphemerisResult& a, const ephem::EphemerisResult& b) {
    constexpr std::size_t FIELDS = sizeof a / sizeof(double);
    double x[FIELDS];
    double y[FIELDS];
    std::memcpy(x, &a, sizeof a);
    std::memcpy(y, &b, sizeof b);
    for (std::size_t i = 0; i < FIELDS; ++i) {
        if (!same_value(x[i], y[i])) return false;
    }
    return true;
}

bool same_value(ephem::Vector3 a, ephem::Vector3 b) {
    return same_value(a.x, b.x) && same_value(a.y, b.y) && same_value(a.z, b.z);
}

bool is_angle_or_nan(double degrees) {
    return std::isnan(degrees) || (degrees >= 0.0 && degrees <= 180.0);
}

bool within_limits(double x, double low, double high) { return x >= low && x <= high; }

// A value in [low, low + span) picked by the bits.
double within(std::uint64_t bits, double low, double span) {
    return low + span * static_cast<double>(bits % 1000000007) / 1000000007.0;
}

int int_within(std::uint64_t bits, int low, int span) {
    return low + static_cast<int>((bits >> 32) % static_cast<std::uint64_t>(span));
}

double as_double(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct Lane {
    ephem::OrbitElements el;
    double jd;
    elkard::RecordValues record;
};

Lane lane_from(const std::uint8_t* bytes, bool raw) {
    std::uint64_t u[WORDS_PER_LANE];
    std::memcpy(u, bytes, sizeof u);
    double d[WORDS_PER_LANE];
    elkard::RecordValues record;
    if (raw) {
        for (std::size_t i = 0; i < WORDS_PER_LANE; ++i) d[i] = as_double(u[i]);
        record.epoch_year = static_cast<int>(static_cast<std::int32_t>(u[5]));
        record.epoch_month = static_cast<int>(static_cast<std::int32_t>(u[6]));
        record.epoch_day = static_cast<int>(static_cast<std::int32_t>(u[7]));
        record.mean_anomaly = d[6];
    } else {
        d[0] = within(u[0], -1.0, 101.0);    // a, AU
        d[1] = within(u[1], 0.0, 1.3);       // e
        d[2] = within(u[2], -360.0, 720.0);  // i, degrees
        d[3] = within(u[3], -360.0, 720.0);  // omega
        d[4] = within(u[4], -360.0, 720.0);  // Omega
        d[5] = (u[5] & 1) != 0 ? elkard::ELEMENTS_EQUINOX_JD
                               : within(u[5], 2415020.5, 73050.0);  // 1900-2100
        d[6] = within(u[6], 2378496.5, 146100.0);  // T, 1800-2200
        d[7] = within(u[7], 2378496.5, 146100.0);  // jd
        record.epoch_year = int_within(u[5], 1800, 401);
        record.epoch_month = int_within(u[6], -1, 16);
        record.epoch_day = int_within(u[7], -1, 35);
        record.mean_anomaly = within(u[6] >> 7, -360.0, 720.0);
    }
    record.semimajor_axis = d[0];
    record.eccentricity = d[1];
    record.inclination = d[2];
    record.arg_perihelion = d[3];
    record.node = d[4];
    return Lane{{d[0], d[1], d[2], d[3], d[4], d[5], d[6]}, d[7], record};
}

// An elliptic orbit of ordinary size at a date within some ten thousand
// years: every step of the ephemeris stays finite, so the angles must be
// numbers.
bool is_ordinary(const Lane& lane) {
    const ephem::OrbitElements& el = lane.el;
    return within_limits(el.semimajor_axis, 1e-3, 1e3) && el.eccentricity >= 0.0 &&
           el.eccentricity < 1.0 && within_limits(el.inclination, -1e4, 1e4) &&
           within_limits(el.arg_perihelion, -1e4, 1e4) && within_limits(el.node, -1e4, 1e4) &&
           within_limits(el.equinox_jd, 0.0, 6e6) && within_limits(el.perihelion_jd, 0.0, 6e6) &&
           within_limits(lane.jd, 0.0, 6e6);
}

// The single forms on one lane; returns the Sun used.
ephem::Vector3 check_lane(const Lane& lane) {
    const ephem::OrbitElements& el = lane.el;
    const ephem::EphemerisResult first = ephem::compute_ephemeris(el, lane.jd);
    const ephem::EphemerisResult second = ephem::compute_ephemeris(el, lane.jd);
    FUZZ_REQUIRE(same_bits(first, second));

    const ephem::Vector3 sun = ephem::sun_equatorial_rectangular(lane.jd, el.equinox_jd);
    FUZZ_REQUIRE(same_value(first, ephem::compute_ephemeris(el, lane.jd, sun)));
    FUZZ_REQUIRE(same_value(first.elongation, ephem::elongation_at(lane.jd, el)));

    FUZZ_REQUIRE(is_angle_or_nan(first.elongation));
    FUZZ_REQUIRE(is_angle_or_nan(first.phase_angle));
    if (is_ordinary(lane)) {
        FUZZ_REQUIRE(!std::isnan(first.elongation));
        FUZZ_REQUIRE(!std::isnan(first.phase_angle));
    }
    return sun;
}

// The Sun remembered across inputs, so that its places fill up and are taken
// over as a long run of a database would do.
elkard::SunCache remembered_suns;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t input[HEADER + LANES * WORDS_PER_LANE * sizeof(std::uint64_t)] = {};
    std::memcpy(input, data, size < sizeof input ? size : sizeof input);
    const bool raw = (input[0] & 1) == 0;
    const std::size_t count = 1 + input[1] % LANES;
    std::uint64_t minimum_bits;
    std::memcpy(&minimum_bits, input + 2, sizeof minimum_bits);
    const double min_elongation = raw ? as_double(minimum_bits) : within(minimum_bits, 0.0, 180.0);

    std::array<Lane, LANES> lanes;
    std::array<ephem::OrbitElements, LANES> elements;
    std::array<double, LANES> instants;
    std::array<ephem::Vector3, LANES> suns;
    for (std::size_t i = 0; i < LANES; ++i) {
        lanes[i] = lane_from(input + HEADER + i * WORDS_PER_LANE * sizeof(std::uint64_t), raw);
        elements[i] = lanes[i].el;
        instants[i] = lanes[i].jd;
        suns[i] = check_lane(lanes[i]);
    }

    // Kepler's equation, for a few mean anomalies per lane.
    for (std::size_t i = 0; i < LANES; ++i) {
        const Lane& l = lanes[i];
        const double at_jd = (l.jd - l.el.perihelion_jd) * ephem::mean_motion(l.el.semimajor_axis);
        for (const double mean_anomaly : {l.el.semimajor_axis, l.el.inclination, at_jd}) {
            const double e = ephem::eccentric_anomaly(mean_anomaly, l.el.eccentricity);
            FUZZ_REQUIRE(std::isfinite(e));
            FUZZ_REQUIRE(std::fabs(e) <= 180.0);
        }
    }

    // The predicate: the exact decision in every lane, at the input's minimum
    // and on and beside each lane's elongation; the estimates within their
    // bounds.
    std::array<double, LANES> exact;
    for (std::size_t i = 0; i < LANES; ++i) {
        exact[i] = ephem::compute_ephemeris(elements[i], instants[i], suns[i]).elongation;
    }
    std::array<double, 2 + 3 * LANES> minimums{min_elongation, 0.0};
    for (std::size_t i = 0; i < LANES; ++i) {
        minimums[2 + 3 * i] = exact[i];
        minimums[3 + 3 * i] = std::nextafter(exact[i], 1e300);
        minimums[4 + 3 * i] = std::nextafter(exact[i], -1e300);
    }
    // Served fast: the first lane's equinox (often the catalogue's), any other
    // equinox through the exact path.
    const ephem::PredicateEquinox equinox(elements[0].equinox_jd);
    for (const double minimum : minimums) {
        std::array<bool, LANES> keep{};
        ephem::elongations_at_least(equinox, elements, instants, suns, minimum, keep);
        for (std::size_t i = 0; i < LANES; ++i) FUZZ_REQUIRE(keep[i] == (exact[i] >= minimum));
    }
    std::array<ephem::ElongationEstimate, LANES> estimates;
    ephem::estimate_elongation_cosines(equinox, elements, instants, suns, estimates);
    for (std::size_t i = 0; i < LANES; ++i) {
        if (!estimates[i].certified) continue;
        FUZZ_REQUIRE(!std::isnan(exact[i]));
        // cos(elongation) stands for the exact cosine to some 15 units of 2^-53.
        const double cosine = std::cos(exact[i] * ephem::DEG_TO_RAD);
        FUZZ_REQUIRE(std::fabs(estimates[i].cosine - cosine) <= estimates[i].bound + 0x1p-48);
    }

    // The filter's decisions for the first count records, with the Sun of each
    // epoch remembered (afresh, and across inputs).
    std::array<elkard::RecordValues, elkard::FILTER_BATCH> records;
    for (std::size_t i = 0; i < LANES; ++i) records[i] = lanes[i].record;
    elkard::SunCache fresh_suns;
    for (elkard::SunCache* memory : {&fresh_suns, &remembered_suns}) {
        std::array<bool, elkard::FILTER_BATCH> keep{};
        elkard::keep_records(records, count, min_elongation, *memory, keep);
        for (std::size_t i = 0; i < count; ++i) {
            FUZZ_REQUIRE(keep[i] == elkard::keep_record(records[i], min_elongation));
            const double epoch = elkard::epoch_of(records[i]);
            FUZZ_REQUIRE(same_value(memory->at(epoch), ephem::sun_equatorial_rectangular(
                                                          epoch, elkard::ELEMENTS_EQUINOX_JD)));
        }
    }
    return 0;
}
