// Writes a large test database made from the bundled example: its records
// repeated, each copy with the mean anomaly moved on, so that no two copies
// of a record put the asteroid at the same place.
//
//   make_database <example database> <record count> <output file>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/number_parse.hpp"

namespace {

// The mean anomaly's whole field, three integer places and six decimals, of
// which the tool reads the first eight characters.
constexpr std::size_t MEAN_ANOMALY_FIELD = elkard::record_field::MEAN_ANOMALY.offset;
constexpr std::size_t MEAN_ANOMALY_FIELD_WIDTH = 10;
constexpr double SHIFT_PER_COPY_DEG = 7.3;  // not a divisor of 360

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: make_database <example database> <record count> <output file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) {
        if (line.size() == elkard::RECORD_TEXT_LENGTH) records.push_back(line);
    }
    if (records.empty()) {
        std::cerr << "make_database: no records in " << argv[1] << "\n";
        return 1;
    }
    const long long count = std::atoll(argv[2]);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    char field[MEAN_ANOMALY_FIELD_WIDTH + 1];
    for (long long i = 0; i < count; ++i) {
        std::string record = records[static_cast<std::size_t>(i) % records.size()];
        const long long copy = i / static_cast<long long>(records.size());
        const double mean_anomaly = elkard::parse_decimal(
            std::string_view(record).substr(MEAN_ANOMALY_FIELD, MEAN_ANOMALY_FIELD_WIDTH));
        const double shifted =
            std::fmod(mean_anomaly + static_cast<double>(copy) * SHIFT_PER_COPY_DEG, 360.0);
        std::snprintf(field, sizeof field, "%10.6f", shifted);
        record.replace(MEAN_ANOMALY_FIELD, MEAN_ANOMALY_FIELD_WIDTH, field);
        out << record << '\n';
    }
    if (!out) {
        std::cerr << "make_database: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
