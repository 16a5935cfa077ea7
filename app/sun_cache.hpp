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
    //   1. An open-addressing table of indices into the entries, which are
    //      kept one after another in the order they came: a lookup is a
    //      multiplication, a shift and, mostly, one comparison, and a cache
    //      that has met few epochs (each conversion thread has one) touches
    //      few pages. When half the table's places are taken it is emptied
    //      and fills again, so that a file of ever new epochs still finds
    //      every lookup short.
    ephem::Vector3 at(double jd) noexcept;

    // How many times the Sun was computed (for the tests and benchmarks).
    [[nodiscard]] std::uint64_t computed() const noexcept { return computed_; }

private:
    static constexpr unsigned PLACE_BITS = 11;
    static constexpr std::size_t PLACES = std::size_t{1} << PLACE_BITS;
    static constexpr std::size_t CAPACITY = PLACES / 2;
    struct Entry {
        std::uint64_t key;  // bits of the Julian Day
        ephem::Vector3 sun;
    };
    // 0 for a free place, else 1 + the index of its entry.
    std::array<std::uint16_t, PLACES> places_{};
    static_assert(CAPACITY < 0xFFFF);
    // The first count_ are set, and only those are read: left unwritten
    // until then, the others cost no memory.
    std::array<Entry, CAPACITY> entries_;
    std::size_t count_ = 0;
    std::uint64_t computed_ = 0;
};

}  // namespace elkard
