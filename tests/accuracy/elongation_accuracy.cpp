// How far the tool's elongations lie from a full-precision computation, for
// any database: the median, 99th percentile and maximum of the differences
// and the records that differ most.
//
//   elongation_accuracy [database, default elkard.dat] [worst records to list, default 10]
#include <cstdio>
#include <cstdlib>

#include "tests/accuracy/accuracy_survey.hpp"

namespace {

constexpr double ARCSEC_PER_DEG = 3600.0;

// Shows one angle in both units: 1e-4 degrees prints as 1.000e-04 deg and 0.3600 arc seconds.
void print_figure(const char* what, double degrees) {
    std::printf("  %-16s %.3e deg  %7.4f\"\n", what, degrees, degrees * ARCSEC_PER_DEG);
}

}  // namespace

// Exit status: 2 for too many arguments, 1 when the survey reports a failure, otherwise 0, even if
// no record could be compared.
int main(int argc, char* argv[]) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: elongation_accuracy [database] [worst records to list]\n");
        return 2;
    }
    const char* path = argc > 1 ? argv[1] : "elkard.dat";
    // Text that does not start with a number gives 0, which leaves out the list of worst records.
    const long worst_count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10;

    const elkard::accuracy::Survey survey = elkard::accuracy::survey_database(path);
    if (!survey.failure.empty()) {
        std::fprintf(stderr, "elongation_accuracy: %s: %s\n", path, survey.failure.c_str());
        return 1;
    }
    std::printf("%s: %zu records compared, %zu left out (no full-precision elongation: not an "
                "ellipse, or no calendar date)\n",
                path, survey.compared.size(), survey.left_out);
    // summarise needs at least one record, so an empty comparison ends here with just the counts.
    if (survey.compared.empty()) {
        return 0;
    }

    const elkard::accuracy::ErrorSummary summary = elkard::accuracy::summarise(survey.compared);
    std::printf("Elongation at the epoch, the tool against ERFA, |difference|:\n");
    print_figure("median", summary.median);
    print_figure("99th percentile", summary.percentile_99);
    print_figure("maximum", summary.maximum);

    // A negative count cast to size_t would become huge and list every record, so it is taken as
    // 0.
    const auto worst = elkard::accuracy::worst_records(
        survey.compared, worst_count > 0 ? static_cast<std::size_t>(worst_count) : 0);
    if (worst.empty()) {
        return 0;
    }
    std::printf("\n%8s  %-26s  %-10s  %14s  %14s  %10s\n", "record", "number and name", "epoch",
                "tool (deg)", "ERFA (deg)", "difference");
    for (const elkard::accuracy::RecordComparison& c : worst) {
        // The name has no terminating NUL, so the precision in %.26s is what stops printf at the
        // array's end. The last column keeps the sign of tool minus truth, although the ranking
        // uses its size.
        std::printf("%8zu  %.26s  %04d-%02d-%02d  %14.9f  %14.9f  %10.3e\n", c.record,
                    c.name.data(), c.epoch_year, c.epoch_month, c.epoch_day, c.tool, c.truth,
                    c.tool - c.truth);
    }
    return 0;
}
