// The elongation filter's answers in a program built with its own choice of
// floating-point flags (the consumer's CMakeLists.txt builds this with
// -O3 -ffp-contract=fast, for x86-64-v3 where the machine runs it): every
// answer of elongations_at_least must be the exact one, elongation_at's,
// whatever this file's own arithmetic does.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include <ephem/calendar.hpp>
#include <ephem/elongation_predicate.hpp>
#include <ephem/ephemeris.hpp>
#include <ephem/frames.hpp>

namespace {

// A small generator of its own, so that the bodies are the same everywhere.
struct Random {
    std::uint64_t state;
    double unit() {  // [0, 1)
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    double within(double low, double high) { return low + (high - low) * unit(); }
};

}  // namespace

int main() {
    const double equinox = ephem::JANUARY_1_2000_JD;
    const ephem::PredicateEquinox served(equinox);
    Random random{2026};

    // Asteroids of the main belt and near the Earth, at instants over two
    // decades, with their elements given as an orbit database gives them.
    constexpr std::size_t COUNT = 40000;
    std::vector<ephem::OrbitElements> el;
    std::vector<double> jd;
    std::vector<ephem::Vector3> sun;
    std::vector<double> exact;
    for (std::size_t k = 0; k < COUNT; ++k) {
        const double epoch = ephem::julian_day(2010 + static_cast<int>(k % 20), 1 + static_cast<int>(k % 12), 1.0);
        const double a = k % 4 == 0 ? random.within(0.7, 1.6) : random.within(1.8, 5.5);
        el.push_back({a, random.within(0.0, 0.6), random.within(0.0, 40.0),
                      random.within(0.0, 360.0), random.within(0.0, 360.0), equinox,
                      ephem::time_of_perihelion(epoch, random.within(0.0, 360.0), a)});
        jd.push_back(epoch + std::floor(random.within(-400.0, 400.0)));
        sun.push_back(ephem::sun_equatorial_rectangular(jd.back(), equinox));
        exact.push_back(ephem::elongation_at(jd.back(), el.back()));
    }

    std::uint64_t decisions = 0;
    std::uint64_t wrong = 0;
    const auto check = [&](std::span<const bool> keep, std::size_t first, double minimum) {
        for (std::size_t i = 0; i < keep.size(); ++i) {
            ++decisions;
            wrong += keep[i] != (exact[first + i] >= minimum) ? 1 : 0;
        }
    };
    // The whole set at the tool's kind of minimums.
    const std::unique_ptr<bool[]> keep(new bool[COUNT]());
    const std::span<bool> kept(keep.get(), COUNT);
    for (const double minimum : {0.0, 10.0, 30.0, 90.0, 150.0, 179.9, 180.0}) {
        ephem::elongations_at_least(served, el, jd, sun, minimum, kept);
        check(kept, 0, minimum);
    }
    // Each body at its own elongation and the next double above it, where an
    // estimate off by a rounding would show.
    for (std::size_t i = 0; i < COUNT; ++i) {
        for (const double minimum : {exact[i], std::nextafter(exact[i], 181.0)}) {
            bool one = false;
            ephem::elongations_at_least(served, std::span(el).subspan(i, 1),
                                        std::span(jd).subspan(i, 1),
                                        std::span(sun).subspan(i, 1), minimum,
                                        std::span<bool>(&one, 1));
            check(std::span<const bool>(&one, 1), i, minimum);
        }
    }
    std::printf("%llu decisions, %llu not the exact one\n",
                static_cast<unsigned long long>(decisions), static_cast<unsigned long long>(wrong));
    return wrong == 0 ? 0 : 1;
}
