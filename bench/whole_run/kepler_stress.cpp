// Stress test of the batch Kepler solver (not part of the test run): its
// shortcut must give the bits of the plain 53-step solution on every input.
//
//   kepler_stress [pairs [database]]
//
// Compares ephem::eccentric_anomalies with ephem::eccentric_anomaly on
// `pairs` random (M, e) pairs (default 10^9; M uniform in [-720, 720]
// degrees, half of them with e uniform in [0, 1), half with e within
// 2^-1 .. 2^-52 of 1; every other batch is also solved from a guess, the
// solution for a slightly different M), then, given a database, on both
// Kepler problems of every record as the elongation filter poses them. Prints
// the pairs compared, the differences (must be 0), the fraction of lanes that
// took all 53 steps and the mean number of sines per solution. Runs on every
// core; exits with 1 on any difference.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/whole_run/kepler_inputs.hpp"
#include "ephem/calendar.hpp"
#include "ephem/kepler.hpp"

namespace {

constexpr std::size_t LANES = ephem::KEPLER_BATCH;

struct Tally {
    std::uint64_t compared = 0;
    std::uint64_t differences = 0;
    ephem::KeplerWork work;

    void add(const Tally& other) {
        compared += other.compared;
        differences += other.differences;
        work.solutions += other.work.solutions;
        work.plain += other.work.plain;
        work.sines += other.work.sines;
    }
};

// Compares one batch with the single solutions, lane by lane.
void check(const ephem::KeplerLanes& m, const ephem::KeplerLanes& e,
           const ephem::KeplerLanes& batch, Tally& tally) {
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        const double single = ephem::eccentric_anomaly(m[lane], e[lane]);
        ++tally.compared;
        if (std::bit_cast<std::uint64_t>(single) != std::bit_cast<std::uint64_t>(batch[lane])) {
            ++tally.differences;
            std::fprintf(stderr, "difference: M %.17g e %.17g: batch %.17g, single %.17g\n",
                         m[lane], e[lane], batch[lane], single);
        }
    }
}

// splitmix64: small, fast and good enough to spread the inputs.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
};

Tally random_pairs(std::uint64_t batches, std::uint64_t seed) {
    Random random{seed};
    Tally tally;
    ephem::KeplerLanes m;
    ephem::KeplerLanes e;
    ephem::KeplerLanes nearby;
    for (std::uint64_t b = 0; b < batches; ++b) {
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            m[lane] = random.unit() * 1440.0 - 720.0;
            const int closeness = 1 + static_cast<int>(random.next() % 52);  // 1 - e = 2^-closeness
            e[lane] = lane % 2 == 0 ? random.unit() : 1.0 - std::ldexp(1.0, -closeness);
            nearby[lane] = m[lane] + (random.unit() - 0.5) * 0.02;
        }
        if (b % 2 == 0) {
            check(m, e, ephem::eccentric_anomalies(m, e, tally.work), tally);
        } else {
            const ephem::KeplerLanes guess = ephem::eccentric_anomalies(nearby, e);
            check(m, e, ephem::eccentric_anomalies(m, e, guess, &tally.work), tally);
        }
    }
    return tally;
}

// Both problems of records first .. first + count, batched as the filter
// batches them: the first solved alone, the second from a guess made from
// the first.
Tally database_records(const std::vector<elkard::bench::KeplerInput>& inputs, std::size_t first,
                       std::size_t count) {
    Tally tally;
    for (std::size_t at = first; at < first + count; at += LANES) {
        ephem::KeplerLanes m1;
        ephem::KeplerLanes m2;
        ephem::KeplerLanes e;
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            // A short last batch repeats its first record, as the filter does.
            const std::size_t i = at + lane < first + count ? at + lane : at;
            m1[lane] = inputs[i].mean_anomaly_1;
            m2[lane] = inputs[i].mean_anomaly_2;
            e[lane] = inputs[i].eccentricity;
        }
        const ephem::KeplerLanes first_pass = ephem::eccentric_anomalies(m1, e, tally.work);
        check(m1, e, first_pass, tally);
        // The guess the ephemeris makes: dE/dM = a / r = 1 / (1 - e cos E).
        ephem::KeplerLanes guess;
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            const double slope = 1.0 - e[lane] * std::cos(first_pass[lane] * ephem::DEG_TO_RAD);
            guess[lane] = first_pass[lane] + (m2[lane] - m1[lane]) / slope;
        }
        check(m2, e, ephem::eccentric_anomalies(m2, e, guess, &tally.work), tally);
    }
    return tally;
}

// Runs job(part, parts) on every core and adds up the tallies.
template <typename Job>
Tally on_every_core(const Job& job) {
    const unsigned parts = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> tallies(parts);
    std::vector<std::thread> threads;
    for (unsigned part = 0; part < parts; ++part) {
        threads.emplace_back([&, part] { tallies[part] = job(part, parts); });
    }
    Tally total;
    for (unsigned part = 0; part < parts; ++part) {
        threads[part].join();
        total.add(tallies[part]);
    }
    return total;
}

void report(const char* what, const Tally& tally) {
    const double solutions = static_cast<double>(tally.work.solutions);
    std::printf("%s: %llu pairs compared, %llu differences; %.6f %% of lanes took all 53 steps, "
                "%.3f sines per solution\n",
                what, static_cast<unsigned long long>(tally.compared),
                static_cast<unsigned long long>(tally.differences),
                100.0 * static_cast<double>(tally.work.plain) / solutions,
                static_cast<double>(tally.work.sines) / solutions);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t pairs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000u;
    const std::uint64_t batches = (pairs + LANES - 1) / LANES;

    const Tally random = on_every_core([&](unsigned part, unsigned parts) {
        return random_pairs(batches / parts + (part < batches % parts ? 1 : 0), 1 + part);
    });
    report("random pairs", random);
    bool same = random.differences == 0;

    if (argc > 2) {
        const std::vector<elkard::bench::KeplerInput> inputs =
            elkard::bench::kepler_inputs(argv[2]);
        const Tally records = on_every_core([&](unsigned part, unsigned parts) {
            // Whole batches per part, so that the batches are the filter's.
            const std::size_t batch_count = (inputs.size() + LANES - 1) / LANES;
            const std::size_t begin = batch_count * part / parts * LANES;
            const std::size_t end =
                std::min(inputs.size(), batch_count * (part + 1) / parts * LANES);
            return database_records(inputs, begin, end - begin);
        });
        std::printf("%zu records of %s\n", inputs.size(), argv[2]);
        report("database", records);
        same = same && records.differences == 0;
    }
    return same ? 0 : 1;
}
