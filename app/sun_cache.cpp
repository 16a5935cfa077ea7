#include "app/sun_cache.hpp"

#include <bit>
#include <cstdint>

#include "app/elongation_filter.hpp"
#include "ephem/frames.hpp"

namespace elkard {

ephem::Vector3 SunCache::at(double jd) noexcept {
    // Compared as bits: one epoch is one Julian Day, and a not-a-number day
    // still finds its entry.
    const std::uint64_t key = std::bit_cast<std::uint64_t>(jd);
    constexpr std::uint64_t SPREAD = 0x9E3779B97F4A7C15u;  // 2^64 / golden ratio
    constexpr std::size_t MASK = PLACES - 1;
    std::size_t place = static_cast<std::size_t>((key * SPREAD) >> (64 - PLACE_BITS));
    while (taken_[place]) {
        if (keys_[place] == key) return suns_[place];
        place = (place + 1) & MASK;
    }
    if (count_ == PLACES / 2) {  // start afresh: the probe runs stay short
        taken_.fill(false);
        count_ = 0;
        place = static_cast<std::size_t>((key * SPREAD) >> (64 - PLACE_BITS));
    }
    taken_[place] = true;
    keys_[place] = key;
    suns_[place] = ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD);
    ++count_;
    ++computed_;
    return suns_[place];
}

}  // namespace elkard
