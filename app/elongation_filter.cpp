#include "app/elongation_filter.hpp"

#include <cmath>

#include "ephem/calendar.hpp"

namespace elkard {

double epoch_of(const RecordValues& values) noexcept {
    return ephem::julian_day(values.epoch_year, values.epoch_month, values.epoch_day);
}

ephem::OrbitElements orbit_of(const RecordValues& values, double epoch_jd) noexcept {
    const double a = values.semimajor_axis;
    const double mean_motion = ephem::GAUSS_DEG_PER_DAY / (a * std::sqrt(a));  // degrees/day
    return {
        .semimajor_axis = a,
        .eccentricity = values.eccentricity,
        .inclination = values.inclination,
        .arg_perihelion = values.arg_perihelion,
        .node = values.node,
        .equinox_jd = ephem::ELEMENTS_EQUINOX_JD,
        .perihelion_jd = epoch_jd - values.mean_anomaly / mean_motion,
    };
}

bool keep_record(const RecordValues& values, double min_elongation) noexcept {
    const double epoch_jd = epoch_of(values);
    return ephem::elongation_at(epoch_jd, orbit_of(values, epoch_jd)) >= min_elongation;
}

}  // namespace elkard
