// The two Kepler problems of every record of a database, exactly as the
// elongation filter poses them: the mean anomaly at the record's epoch and at
// the epoch less the light-time, with the record's eccentricity.
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"
#include "ephem/ephemeris.hpp"

namespace elkard::bench {

struct KeplerInput {
    double mean_anomaly_1;  // degrees, geometric pass
    double mean_anomaly_2;  // degrees, light-time pass
    double eccentricity;
};

// Every record of the database at path (LF or CR LF line ends).
inline std::vector<KeplerInput> kepler_inputs(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<KeplerInput> inputs;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < RECORD_BYTES_USED) continue;
        CatalogueLine catalogue_line;
        const RecordValues values = convert_record(line, catalogue_line);
        const double jd = epoch_of(values);
        const ephem::OrbitElements el = orbit_of(values, jd);
        // The mean anomalies exactly as the ephemeris forms them.
        const double a = el.semimajor_axis;
        const double n = ephem::GAUSS_DEG_PER_DAY / (a * std::sqrt(a));
        const double tau = ephem::compute_ephemeris(el, jd).geometric_light_time;
        inputs.push_back({(jd - el.perihelion_jd) * n, ((jd - tau) - el.perihelion_jd) * n,
                          el.eccentricity});
    }
    return inputs;
}

}  // namespace elkard::bench
