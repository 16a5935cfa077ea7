#include "app/elongation_filter.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "ephem/calendar.hpp"
#include "ephem/frames.hpp"

namespace elkard {

double epoch_of(const RecordValues& values) noexcept {
    return ephem::julian_day(values.epoch_year, values.epoch_month, values.epoch_day);
}

ephem::OrbitElements orbit_of(const RecordValues& values, double epoch_jd) noexcept {
    return {
        .semimajor_axis = values.semimajor_axis,
        .eccentricity = values.eccentricity,
        .inclination = values.inclination,
        .arg_perihelion = values.arg_perihelion,
        .node = values.node,
        .equinox_jd = ELEMENTS_EQUINOX_JD,
        .perihelion_jd =
            ephem::time_of_perihelion(epoch_jd, values.mean_anomaly, values.semimajor_axis),
    };
}

bool keep_record(const RecordValues& values, double min_elongation) noexcept {
    const double epoch_jd = epoch_of(values);
    return ephem::elongation_at(epoch_jd, orbit_of(values, epoch_jd)) >= min_elongation;
}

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

void keep_records(const std::array<RecordValues, FILTER_BATCH>& values, std::size_t count,
                  double min_elongation, SunCache& suns,
                  std::array<bool, FILTER_BATCH>& keep) noexcept {
    count = std::min(count, FILTER_BATCH);
    std::array<ephem::OrbitElements, FILTER_BATCH> elements;
    std::array<double, FILTER_BATCH> epoch;
    std::array<ephem::Vector3, FILTER_BATCH> sun;
    for (std::size_t i = 0; i < count; ++i) {
        epoch[i] = epoch_of(values[i]);
        elements[i] = orbit_of(values[i], epoch[i]);
        sun[i] = suns.at(epoch[i]);
    }
    static const ephem::PredicateEquinox elements_equinox(ELEMENTS_EQUINOX_JD);
    ephem::elongations_at_least(elements_equinox, std::span(elements).first(count),
                                std::span(epoch).first(count), std::span(sun).first(count),
                                min_elongation, std::span(keep).first(count));
}

}  // namespace elkard
