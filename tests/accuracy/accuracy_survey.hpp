// The tool's elongation against the full-precision one, record by record over
// a whole database, and the figures that sum the differences up.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace elkard::accuracy {

// One record with a full-precision elongation, computed both ways.
struct RecordComparison {
    std::size_t record;         // position in the database, from 1
    std::array<char, 26> name;  // catalogue columns 0-25: number and name
    int epoch_year;
    int epoch_month;
    int epoch_day;
    double tool;   // the tool's elongation (ephem::elongation_at), degrees
    double truth;  // truth_elongation, degrees
    double error;  // |tool - truth|, degrees; infinite when tool is not a number
};

struct Survey {
    std::string failure;  // empty, or why the database could not be read
    std::vector<RecordComparison> compared;  // in database order
    std::size_t left_out = 0;  // records without a full-precision elongation
};

// Reads a database as the tool does (record length from the first record's
// line end, records cut and parsed by convert_record) and computes every
// record's elongation at its epoch both ways.
//   path: the database file
Survey survey_database(const char* path);

// Size of the errors, degrees.
struct ErrorSummary {
    double median;
    double percentile_99;  // nearest rank: the smallest error that at least 99 % do not exceed
    double maximum;
};

// compared: at least one record.
ErrorSummary summarise(std::span<const RecordComparison> compared);

// The count records with the largest errors, largest first (ties in database
// order).
std::vector<RecordComparison> worst_records(std::span<const RecordComparison> compared,
                                            std::size_t count);

}  // namespace elkard::accuracy
