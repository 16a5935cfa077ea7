// The Sun's position at the epochs of a database's records, each computed
// once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ephem/ephemeris.hpp"

namespace elkard {

// The Sun's position for the epochs met so far, each computed once. A
// database holds few distinct epochs (hundreds among a million records),
// interleaved, and the Sun costs as much as the rest of an elongation.
class SunCache {
public:
    // Geocentric Sun at jd, FK5 equator and equinox of ELEMENTS_EQUINOX_JD
    // (app/elongation_filter.hpp, the equinox of the records' elements):
    // exactly ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD).
    // Notes:
    //   1. An open-addressing table: a lookup is a multiplication, a shift
    //      and, mostly, one comparison. When half its places are taken it is
    //      emptied and fills again, so that a file of ever new epochs still
    //      finds every lookup short.
    ephem::Vector3 at(double jd) noexcept;

    // How many times the Sun was computed (for the tests and benchmarks).
    [[nodiscard]] std::uint64_t computed() const noexcept { return computed_; }

private:
    static constexpr unsigned PLACE_BITS = 11;
    static constexpr std::size_t PLACES = std::size_t{1} << PLACE_BITS;
    // keys_ and suns_ are set where taken_ is set, and read only there: left
    // unwritten until then, their pages cost no memory in the threads that
    // meet few epochs.
    std::array<std::uint64_t, PLACES> keys_;  // bits of the Julian Day
    std::array<bool, PLACES> taken_{};
    std::array<ephem::Vector3, PLACES> suns_;
    std::size_t count_ = 0;
    std::uint64_t computed_ = 0;
};

}  // namespace elkard
