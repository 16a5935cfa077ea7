/*
 * Decides which records stand far enough from the Sun at their own epoch. A record's date becomes
 * a Julian Day, which together with the orbital values gives the elements that the ephemeris
 * library tests. keep_record does this for one record; keep_records fills parallel arrays, one
 * index per record, and makes a single library call, taking the Sun from the caller's cache.
 */
#include "app/elongation_filter.hpp"

#include <algorithm>
#include <span>

#include "ephem/calendar.hpp"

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

namespace {

bool same_date(const RecordValues& a, const RecordValues& b) noexcept {
    return a.epoch_year == b.epoch_year && a.epoch_month == b.epoch_month &&
           a.epoch_day == b.epoch_day;
}

}  // namespace

bool keep_record(const RecordValues& values, double min_elongation) noexcept {
    const double epoch_jd = epoch_of(values);
    return ephem::elongation_at(epoch_jd, orbit_of(values, epoch_jd)) >= min_elongation;
}

void keep_records(const std::array<RecordValues, FILTER_BATCH>& values, std::size_t count,
                  double min_elongation, SunCache& suns,
                  std::array<bool, FILTER_BATCH>& keep) noexcept {
    // A larger count would run past the fixed arrays; records beyond FILTER_BATCH get no decision,
    // and their keep entries stay untouched.
    count = std::min(count, FILTER_BATCH);
    std::array<ephem::OrbitElements, FILTER_BATCH> elements;
    std::array<double, FILTER_BATCH> epoch;
    std::array<ephem::Vector3, FILTER_BATCH> sun;
    for (std::size_t i = 0; i < count; ++i) {
        // Records come in runs of one epoch: a date like the one before has
        // its Julian Day and its Sun, the same bits, without a lookup.
        if (i > 0 && same_date(values[i], values[i - 1])) {
            // For dates A, A, B, A the cache is asked at indexes 0, 2 and 3: only the immediate
            // predecessor is compared.
            epoch[i] = epoch[i - 1];
            sun[i] = sun[i - 1];
        } else {
            epoch[i] = epoch_of(values[i]);
            sun[i] = suns.at(epoch[i]);
        }
        elements[i] = orbit_of(values[i], epoch[i]);
    }
    // Built on the first call and reused by later ones, as the equinox is the same for every
    // record.
    static const ephem::PredicateEquinox elements_equinox(ELEMENTS_EQUINOX_JD);
    ephem::elongations_at_least(elements_equinox, std::span(elements).first(count),
                                std::span(epoch).first(count), std::span(sun).first(count),
                                min_elongation, std::span(keep).first(count));
}

}  // namespace elkard
