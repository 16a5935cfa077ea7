// Stress test of the elongation predicate (the test run has a short form):
// every decision of ephem::elongations_at_least must be the exact one,
// elongation_at(jd, el) >= min.
//
//   predicate_stress [pairs [database [threads]]]
//
// Random orbits (default 10^9 pairs): three in four inside the estimate's
// domain (distant and eccentric ones, its edges, near-Earth orbits, orbits
// near the Sun or with e near 1, far epochs, close approaches built from a
// position and a velocity, perihelion passages with e near 0.995 within
// 0.01 AU of the Earth), one in four outside it (e = 1, e > 1, a <= 0, huge
// a, angles and mean anomalies, not-a-number, another equinox). Eight orbits
// form a batch; each batch is decided
// at each orbit's own elongation, one double above and below it, 1e-12 and
// 1e-9 degree above and below, and at 0, 180 and a random minimum, so every
// call gives one pair on the edge and seven of other minimums. Given a
// database, every record is then decided at 0, 10, 30, 90, 150, 179.9 and
// 180 degrees. Prints the pairs, the wrong decisions, the share decided
// without the exact elongation and, over the lanes with a certified
// estimate (of the random orbits, and once of each database record), the
// largest |estimate - c_x| as a fraction of its bound, c_x the exact path's
// own cosine. Exits with 1 on any wrong decision or a fraction above 1: the
// proof would then be wrong.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"
#include "ephem/angles.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/predicate_work.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

constexpr std::size_t LANES = ephem::LANES;
constexpr double MAX_FRACTION = 1.0;

// Certified estimates against c_x.
struct EstimateTally {
    std::uint64_t estimates = 0;  // certified estimates compared
    double worst_fraction = 0.0;  // of the bound

    void add(const EstimateTally& other) {
        estimates += other.estimates;
        worst_fraction = std::max(worst_fraction, other.worst_fraction);
    }
};

// Decisions against the exact ones.
struct Tally {
    std::uint64_t pairs = 0;
    std::uint64_t wrong = 0;
    ephem::PredicateWork work;

    void add(const Tally& other) {
        pairs += other.pairs;
        wrong += other.wrong;
        work.bodies += other.work.bodies;
        work.from_elements += other.work.from_elements;
        work.certified += other.work.certified;
        work.exact += other.work.exact;
    }
};

struct Batch {
    std::array<ephem::OrbitElements, LANES> el;
    std::array<double, LANES> jd;
    std::array<ephem::Vector3, LANES> sun;
    std::array<double, LANES> elongation;  // exact
    std::array<double, LANES> cosine;      // c_x
};

// The exact elongation and c_x of a batch's lanes, its Sun set.
void set_exact(Batch& b) {
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        const elkard::samples::ExactElongation x =
            elkard::samples::exact_elongation(b.el[lane], b.jd[lane], b.sun[lane]);
        b.elongation[lane] = x.degrees;
        b.cosine[lane] = x.cosine;
    }
}

// The estimates against the exact cosines.
void check_estimates(const Batch& b, EstimateTally& tally) {
    std::array<ephem::ElongationEstimate, LANES> estimates;
    ephem::estimate_elongation_cosines(elkard::samples::ELEMENTS_EQUINOX, b.el, b.jd, b.sun,
                                       estimates);
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        if (!estimates[lane].certified) continue;
        const double error = std::fabs(estimates[lane].cosine - b.cosine[lane]);
        const double fraction = error / estimates[lane].bound;
        ++tally.estimates;
        if (!(fraction <= tally.worst_fraction)) {
            tally.worst_fraction = std::isnan(fraction) ? 1e300 : fraction;
            if (fraction > MAX_FRACTION) {
                std::fprintf(stderr,
                             "estimate off by %.3g of its bound: a %.17g e %.17g i %.17g w %.17g "
                             "node %.17g T %.17g jd %.17g\n",
                             fraction, b.el[lane].semimajor_axis, b.el[lane].eccentricity,
                             b.el[lane].inclination, b.el[lane].arg_perihelion, b.el[lane].node,
                             b.el[lane].perihelion_jd, b.jd[lane]);
            }
        }
    }
}

// One call of the predicate, every lane checked.
void decide(const Batch& b, double minimum, Tally& tally) {
    std::array<bool, LANES> keep{};
    ephem::elongations_at_least(elkard::samples::ELEMENTS_EQUINOX, b.el, b.jd, b.sun, minimum, keep,
                                tally.work);
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        ++tally.pairs;
        if (keep[lane] != (b.elongation[lane] >= minimum)) {
            ++tally.wrong;
            std::fprintf(stderr,
                         "wrong decision at min %.17g: elongation %.17g: a %.17g e %.17g i %.17g "
                         "w %.17g node %.17g T %.17g jd %.17g\n",
                         minimum, b.elongation[lane], b.el[lane].semimajor_axis,
                         b.el[lane].eccentricity, b.el[lane].inclination, b.el[lane].arg_perihelion,
                         b.el[lane].node, b.el[lane].perihelion_jd, b.jd[lane]);
        }
    }
}

constexpr double INF = std::numeric_limits<double>::infinity();

struct RandomTally {
    Tally decisions;
    EstimateTally estimates;
};

RandomTally random_pairs(std::uint64_t pairs, std::uint64_t seed) {
    elkard::samples::Random random{seed};
    RandomTally tally;
    Batch b;
    while (tally.decisions.pairs < pairs) {
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            const std::uint64_t kind = random.next() % 16;
            elkard::samples::OrbitAt o;
            using elkard::samples::FIRST_JD;
            using elkard::samples::LAST_JD;
            const double jd = std::floor(random.within(FIRST_JD, LAST_JD)) + 0.5;
            if (kind < 4) {
                o = elkard::samples::random_orbit_outside(random);
            } else if (kind < 6) {
                o = elkard::samples::close_approach(random, jd,
                                                   std::pow(10.0, random.within(-5.0, -1.0)), 0.02);
            } else if (kind == 6) {
                o = elkard::samples::perihelion_near_the_earth(random, jd, 0.01);
            } else {
                o = elkard::samples::random_orbit_in_domain(random);
            }
            b.el[lane] = o.el;
            b.jd[lane] = o.jd;
            b.sun[lane] = ephem::sun_equatorial_rectangular(o.jd, o.el.equinox_jd);
        }
        set_exact(b);
        check_estimates(b, tally.estimates);
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            const double x = b.elongation[lane];
            if (std::isnan(x)) continue;
            for (const double minimum : {x, std::nextafter(x, INF), std::nextafter(x, -INF),
                                         x + 1e-12, x - 1e-12, x + 1e-9, x - 1e-9}) {
                decide(b, minimum, tally.decisions);
            }
        }
        for (const double minimum : {0.0, 180.0, random.within(0.0, 180.0)})
            decide(b, minimum, tally.decisions);
    }
    return tally;
}

// Every record of a database at the tool's usual minimums.
struct DatabaseTally {
    static constexpr std::array<double, 7> MINIMUMS = {0.0, 10.0, 30.0, 90.0, 150.0, 179.9, 180.0};
    std::array<Tally, MINIMUMS.size()> at;
    EstimateTally estimates;  // each record once: the estimate does not depend on the minimum
};

std::vector<Batch> database_batches(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Batch> batches;
    std::size_t lane = LANES;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < elkard::RECORD_BYTES_USED) continue;
        if (lane == LANES) {
            batches.emplace_back();
            lane = 0;
        }
        elkard::CatalogueLine catalogue_line;
        const elkard::RecordValues values = elkard::convert_record(line, catalogue_line);
        Batch& b = batches.back();
        b.jd[lane] = elkard::epoch_of(values);
        b.el[lane] = elkard::orbit_of(values, b.jd[lane]);
        ++lane;
    }
    if (!batches.empty()) {  // a short last batch repeats its first record, as the filter does
        for (; lane < LANES; ++lane) {
            batches.back().el[lane] = batches.back().el[0];
            batches.back().jd[lane] = batches.back().jd[0];
        }
    }
    return batches;
}

DatabaseTally database_records(std::vector<Batch>& batches, std::size_t first, std::size_t end) {
    DatabaseTally tally;
    for (std::size_t i = first; i < end; ++i) {
        Batch& b = batches[i];
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            b.sun[lane] = ephem::sun_equatorial_rectangular(b.jd[lane], b.el[lane].equinox_jd);
        }
        set_exact(b);
        check_estimates(b, tally.estimates);
        for (std::size_t k = 0; k < DatabaseTally::MINIMUMS.size(); ++k) {
            decide(b, DatabaseTally::MINIMUMS[k], tally.at[k]);
        }
    }
    return tally;
}

void report(const char* what, const Tally& t) {
    const double bodies = static_cast<double>(t.work.bodies);
    std::printf(
        "%s: %llu pairs, %llu wrong decisions; decided from the elements %.4f %%, by the "
        "estimate %.4f %%, exactly %.4f %%\n",
        what, static_cast<unsigned long long>(t.pairs), static_cast<unsigned long long>(t.wrong),
        100.0 * static_cast<double>(t.work.from_elements) / bodies,
        100.0 * static_cast<double>(t.work.certified) / bodies,
        100.0 * static_cast<double>(t.work.exact) / bodies);
}

void report(const char* what, const EstimateTally& t) {
    std::printf("%s: largest error %.4g of the bound (%llu certified estimates)\n", what,
                t.worst_fraction, static_cast<unsigned long long>(t.estimates));
}

template <typename Result, typename Job>
std::vector<Result> on_threads(unsigned threads, const Job& job) {
    std::vector<Result> results(threads);
    std::vector<std::thread> running;
    for (unsigned part = 0; part < threads; ++part) {
        running.emplace_back([&, part] { results[part] = job(part); });
    }
    for (std::thread& t : running) t.join();
    return results;
}

bool passes(const Tally& t) { return t.wrong == 0; }
bool passes(const EstimateTally& t) { return t.worst_fraction <= MAX_FRACTION; }

}  // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t pairs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000u;
    const unsigned threads = argc > 3
                                 ? static_cast<unsigned>(std::atoi(argv[3]))
                                 : std::max(1u, std::min(8u, std::thread::hardware_concurrency()));

    RandomTally random;
    for (const RandomTally& t : on_threads<RandomTally>(
             threads, [&](unsigned part) { return random_pairs(pairs / threads + 1, 1 + part); })) {
        random.decisions.add(t.decisions);
        random.estimates.add(t.estimates);
    }
    report("random pairs", random.decisions);
    report("random orbits' estimates", random.estimates);
    bool ok = passes(random.decisions) && passes(random.estimates);

    if (argc > 2) {
        std::vector<Batch> batches = database_batches(argv[2]);
        const std::size_t count = batches.size();
        DatabaseTally total;
        for (const DatabaseTally& t : on_threads<DatabaseTally>(threads, [&](unsigned part) {
                 return database_records(batches, count * part / threads,
                                         count * (part + 1) / threads);
             })) {
            for (std::size_t k = 0; k < total.at.size(); ++k) total.at[k].add(t.at[k]);
            total.estimates.add(t.estimates);
        }
        std::printf("%zu batches of %zu records of %s\n", count, LANES, argv[2]);
        for (std::size_t k = 0; k < total.at.size(); ++k) {
            char what[32];
            std::snprintf(what, sizeof what, "database, min %g", DatabaseTally::MINIMUMS[k]);
            report(what, total.at[k]);
            ok = ok && passes(total.at[k]);
        }
        report("database estimates", total.estimates);
        ok = ok && passes(total.estimates);
    }
    return ok ? 0 : 1;
}
