// The floor under a whole conversion: the time of the two Kepler solutions
// that the elongation of every record needs, done one after the other, with
// each record's own mean anomalies and eccentricity.
//
//   kepler_time <database>
// prints the seconds the solutions took. Reading the database and working
// out the mean anomalies happens before the clock starts.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "bench/whole_run/kepler_inputs.hpp"
#include "ephem/kepler.hpp"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: kepler_time <database>\n";
        return 2;
    }
    const std::vector<elkard::bench::KeplerInput> inputs = elkard::bench::kepler_inputs(argv[1]);

    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (const elkard::bench::KeplerInput& input : inputs) {
        sum += ephem::eccentric_anomaly(input.mean_anomaly_1, input.eccentricity);
        sum += ephem::eccentric_anomaly(input.mean_anomaly_2, input.eccentricity);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%zu records, Kepler time %.3f s (checksum %.6g)\n", inputs.size(),
                elapsed.count(), sum);
    return 0;
}
