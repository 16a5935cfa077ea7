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
    while (places_[place] != 0) {
        const Entry& entry = entries_[places_[place] - 1];
        if (entry.key == key) return entry.sun;
        place = (place + 1) & MASK;
    }
    if (count_ == CAPACITY) {  // start afresh: the probe runs stay short
        places_.fill(0);
        count_ = 0;
        place = static_cast<std::size_t>((key * SPREAD) >> (64 - PLACE_BITS));
    }
    Entry& entry = entries_[count_];
    entry.key = key;
    entry.sun = ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD);
    ++count_;
    places_[place] = static_cast<std::uint16_t>(count_);
    ++computed_;
    return entry.sun;
}

}  // namespace elkard
