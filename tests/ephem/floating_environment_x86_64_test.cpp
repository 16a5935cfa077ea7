// The elongation predicate under each setting of the SSE unit's control
// register that changes a result, set directly (as a program's own vector
// code sets it, leaving the x87 unit and so fegetround at round to nearest):
// every decision must be the exact path's under the same setting, and the
// fast path must not run.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ephem/calendar.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/predicate_work.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

using elkard::samples::ELEMENTS_EQUINOX;

// MXCSR: rounding control (bits 13-14), flush-to-zero (15), denormals-are-zero (6).
constexpr unsigned RESULT_BITS = 0xE040;

struct Mode {
    const char* name;
    unsigned bits;
};

constexpr Mode MODES[] = {
    {"down", 0x2000},          {"up", 0x4000},          {"toward zero", 0x6000},
    {"flush to zero", 0x8000}, {"denormals are zero", 0x0040},
    {"flush to zero and denormals are zero", 0x8040},
};

// MXCSR with a mode's bits for the lifetime of the object, restored after it
// (also when an assertion fails).
class ControlRegister {
   public:
    explicit ControlRegister(unsigned bits) : saved_(_mm_getcsr()) {
        _mm_setcsr((saved_ & ~RESULT_BITS) | bits);
    }
    ~ControlRegister() { _mm_setcsr(saved_); }
    ControlRegister(const ControlRegister&) = delete;
    ControlRegister& operator=(const ControlRegister&) = delete;

   private:
    unsigned saved_;
};

struct Body {
    ephem::OrbitElements el;
    double jd;
};

// The body on which rounding upward, downward or toward zero in MXCSR alone
// turned a kept body into a dropped one (at its own elongation as the
// minimum), a body whose elements are below 2^-1022 (what denormals-are-zero
// reads as 0), and random bodies of the estimate's domain.
std::vector<Body> bodies() {
    std::vector<Body> b{
        {{0x1.835cf0489cc2p+0, 0x1.6c0dd34bb9ad8p-2, 0x1.c3f28b041c00fp+0, -0x1.633666ae96e7ap+4,
          0x1.e8922db49b179p+4, ephem::JANUARY_1_2000_JD, 0x1.2999b4580506fp+21},
         0x1.299a4cp+21},
        {{2.5, 0x1p-1060, 0x1p-1070, 0x1p-1050, 30.0, ephem::JANUARY_1_2000_JD, 2459700.5},
         2459800.5},
    };
    elkard::samples::Random random{29};
    for (int k = 0; k < 6000; ++k) {
        const elkard::samples::OrbitAt o = elkard::samples::random_orbit_in_domain(random);
        b.push_back({o.el, o.jd});
    }
    return b;
}

TEST(FloatingEnvironment, EachControlRegisterSettingGetsTheExactDecisions) {
    const std::vector<Body> all = bodies();
    for (const Mode& mode : MODES) {
        const ControlRegister setting(mode.bits);
        ephem::PredicateWork work;
        std::uint64_t wrong = 0;
        std::uint64_t wrong_first = 0;  // the body the mode was found on
        std::vector<ephem::OrbitElements> el;
        std::vector<double> jd;
        std::vector<ephem::Vector3> sun;
        std::vector<double> exact;
        for (const Body& b : all) {
            el.push_back(b.el);
            jd.push_back(b.jd);
            sun.push_back(ephem::sun_equatorial_rectangular(b.jd, b.el.equinox_jd));
            exact.push_back(ephem::elongation_at(b.jd, b.el));
        }
        // Each body at its own elongation, where a bound too small shows
        // first, and all of them at fixed minimums in batches.
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::array<bool, 1> keep{};
            ephem::elongations_at_least(ELEMENTS_EQUINOX, std::span(el).subspan(i, 1),
                                        std::span(jd).subspan(i, 1), std::span(sun).subspan(i, 1),
                                        exact[i], keep, work);
            if (keep[0] != (exact[i] >= exact[i])) {
                ++wrong;
                wrong_first += i == 0 ? 1 : 0;
            }
        }
        const std::unique_ptr<bool[]> keep(new bool[all.size()]());
        const std::span<bool> kept(keep.get(), all.size());
        for (const double minimum : {0.0, 10.0, 30.0, 90.0, 150.0, 179.9}) {
            ephem::elongations_at_least(ELEMENTS_EQUINOX, el, jd, sun, minimum, kept, work);
            for (std::size_t i = 0; i < all.size(); ++i) {
                wrong += kept[i] != (exact[i] >= minimum) ? 1 : 0;
            }
        }
        const std::uint64_t exact_work = work.exact;
        const std::uint64_t bodies_work = work.bodies;
        EXPECT_EQ(wrong, 0u) << mode.name << " (" << wrong_first << " on the first body)";
        EXPECT_EQ(exact_work, bodies_work) << mode.name << ": the fast path ran";
    }
}

}  // namespace
