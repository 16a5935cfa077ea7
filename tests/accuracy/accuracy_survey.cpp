/*
 * Computes each database record's elongation two ways and reduces the differences to figures.
 * survey_database reads the records in order and has convert_record parse them; a record whose
 * full-precision elongation is not a number is only counted. The others pass through compare into
 * the survey's list, which summarise and worst_records read without changing.
 */
#include "tests/accuracy/accuracy_survey.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/catalogue_format.hpp"
#include "app/database_file.hpp"
#include "app/elongation_filter.hpp"
#include "tests/accuracy/truth_elongation.hpp"

namespace elkard::accuracy {

namespace {

RecordComparison compare(std::size_t record, const CatalogueLine& line,
                         const RecordValues& values, double truth) {
    RecordComparison c{};
    c.record = record;
    std::copy_n(line.begin(), c.name.size(), c.name.begin());
    c.epoch_year = values.epoch_year;
    c.epoch_month = values.epoch_month;
    c.epoch_day = values.epoch_day;
    const double epoch_jd = epoch_of(values);
    c.tool = ephem::elongation_at(epoch_jd, orbit_of(values, epoch_jd));
    c.truth = truth;
    // A NaN error would break the ordering that the sorts rely on; infinity instead ranks a failed
    // tool result as the largest error.
    c.error = std::isnan(c.tool) ? std::numeric_limits<double>::infinity()
                                 : std::abs(c.tool - c.truth);
    return c;
}

bool larger_error(const RecordComparison& a, const RecordComparison& b) {
    // The record number settles equal errors, infinite ones included, since partial_sort_copy does
    // not promise to keep ties in input order.
    return a.error > b.error || (a.error == b.error && a.record < b.record);
}

}  // namespace

Survey survey_database(const char* path) {
    Survey survey;
    RecordReader database;
    if (!database.open(path)) {
        survey.failure = "cannot open the database";
        return survey;
    }
    const std::size_t record_length = database.start();
    if (database.failed()) {
        survey.failure = "cannot read the database";
        return survey;
    }
    if (record_length == 0) {
        survey.failure = "the first record is not 267 characters and a line end";
        return survey;
    }
    CatalogueLine line;
    for (std::size_t record = 1;; ++record) {
        const std::span<const char> bytes = database.next(record_length);
        if (bytes.empty()) {
            break;
        }
        const RecordValues values = convert_record(bytes, line);
        const double truth = truth_elongation(values);
        if (!std::isnan(truth)) {
            survey.compared.push_back(compare(record, line, values, truth));
        } else {
            ++survey.left_out;
        }
    }
    // An empty span alone does not tell the end of the data from a failed read. Records compared
    // before a failure stay in the survey.
    if (database.failed()) {
        survey.failure = "cannot read the database";
    }
    return survey;
}

ErrorSummary summarise(std::span<const RecordComparison> compared) {
    std::vector<double> errors;
    errors.reserve(compared.size());
    for (const RecordComparison& c : compared) {
        errors.push_back(c.error);
    }
    std::sort(errors.begin(), errors.end());
    const std::size_t n = errors.size();
    // For n = 4 the middle pair is errors[1] and errors[2]; for n = 0 the index n / 2 - 1 would
    // wrap round.
    const double median = n % 2 == 1 ? errors[n / 2] : (errors[n / 2 - 1] + errors[n / 2]) / 2.0;
    // Nearest rank ceil(0.99 n), in whole numbers so that no rounding moves it.
    const std::size_t rank = (99 * n + 99) / 100;
    // Ranks count from 1: n = 100 gives 9999 / 100 = 99, so errors[98]; n = 5 gives 594 / 100 = 5,
    // the maximum.
    return {median, errors[rank - 1], errors.back()};
}

std::vector<RecordComparison> worst_records(std::span<const RecordComparison> compared,
                                            std::size_t count) {
    std::vector<RecordComparison> worst(std::min(count, compared.size()));
    std::partial_sort_copy(compared.begin(), compared.end(), worst.begin(), worst.end(),
                           larger_error);
    return worst;
}

}  // namespace elkard::accuracy
