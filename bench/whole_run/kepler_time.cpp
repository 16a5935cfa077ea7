// The floor under a whole conversion: the time of the two Kepler solutions
// that the elongation of every record needs, done one after the other, with
// each record's own mean anomalies and eccentricity.
//
//   kepler_time <database>
// prints the seconds the solutions took. Reading the database and working
// out the mean anomalies happens before the clock starts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/kepler.hpp"

namespace {

struct KeplerInput {
    double mean_anomaly_1;  // degrees, geometric pass
    double mean_anomaly_2;  // degrees, light-time pass
    double eccentricity;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: kepler_time <database>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<KeplerInput> inputs;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < elkard::RECORD_BYTES_USED) continue;
        elkard::CatalogueLine catalogue_line;
        const elkard::RecordValues values = elkard::convert_record(line, catalogue_line);
        const double jd = elkard::epoch_of(values);
        const ephem::OrbitElements el = elkard::orbit_of(values, jd);
        // The mean anomalies exactly as the ephemeris forms them.
        const double a = el.semimajor_axis;
        const double n = ephem::GAUSS_DEG_PER_DAY / (a * std::sqrt(a));
        const double tau = ephem::compute_ephemeris(el, jd).geometric_light_time;
        inputs.push_back({(jd - el.perihelion_jd) * n, ((jd - tau) - el.perihelion_jd) * n,
                          el.eccentricity});
    }

    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (const KeplerInput& input : inputs) {
        sum += ephem::eccentric_anomaly(input.mean_anomaly_1, input.eccentricity);
        sum += ephem::eccentric_anomaly(input.mean_anomaly_2, input.eccentricity);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%zu records, Kepler time %.3f s (checksum %.6g)\n", inputs.size(),
                elapsed.count(), sum);
    return 0;
}
