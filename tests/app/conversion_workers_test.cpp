// The conversion on several threads against each record cut and decided on
// its own, by the plain elongation: the same lines in the same order, for
// any number of threads, any batch and whole runs; a batch's side task done
// once.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/conversion_workers.hpp"
#include "app/database_file.hpp"
#include "app/driver.hpp"
#include "app/elongation_filter.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;

// The example's records, copies times over: a record and the one a chunk
// further on differ (500 is no multiple of ConversionWorkers::CHUNK).
struct Records {
    std::string text;
    std::vector<std::span<const char>> spans;
};

Records example_records(int copies) {
    Records records{testing::sample_database(copies), {}};
    for (std::size_t at = 0; at + RECORD_LENGTH_LF <= records.text.size(); at += RECORD_LENGTH_LF) {
        records.spans.emplace_back(records.text.data() + at, RECORD_LENGTH_LF);
    }
    return records;
}

// The lines the records should give: each record cut alone and decided by
// keep_record (the elongation itself, no estimate), with CR LF.
std::string expected_lines(std::span<const std::span<const char>> records, double min_elongation) {
    std::string lines;
    for (const std::span<const char> record : records) {
        CatalogueLine line;
        const RecordValues values = convert_record(record, line);
        if (keep_record(values, min_elongation)) {
            lines += std::string(line.begin(), line.end()) + "\r\n";
        }
    }
    return lines;
}

TEST(ConversionWorkers, LinesOfTheKeptRecordsInOrderOnAnyNumberOfThreads) {
    const Records records = example_records(10);
    ASSERT_GE(records.spans.size(), ConversionWorkers::MAX_BATCH + 500);
    // Batches of one chunk, about one, several and the most; each starts
    // elsewhere in the database, so that a line out of place shows.
    constexpr std::size_t CHUNK = ConversionWorkers::CHUNK;
    const std::size_t counts[] = {1,    CHUNK - 1, CHUNK, CHUNK + 1,
                                  1000, ConversionWorkers::MAX_BATCH};
    for (const double min_elongation : {0.0, 30.0, 179.9}) {
        std::vector<std::string> expected;
        for (const std::size_t count : counts) {
            expected.push_back(expected_lines(std::span(records.spans).subspan(count % 500, count),
                                              min_elongation));
        }
        for (std::size_t threads = 1; threads <= ConversionWorkers::MAX_THREADS; ++threads) {
            ConversionWorkers workers(min_elongation);
            ASSERT_TRUE(workers.ready());
            workers.start_helpers(threads);
            EXPECT_EQ(workers.threads(), threads);
            // One set of workers for batch after batch, as in a run; then
            // once more with the helpers stopped.
            for (const bool stopped : {false, true}) {
                if (stopped) {
                    workers.stop();
                    EXPECT_EQ(workers.threads(), 1u);
                }
                for (std::size_t k = 0; k < std::size(counts); ++k) {
                    const auto batch = std::span(records.spans).subspan(counts[k] % 500, counts[k]);
                    std::string out(batch.size() * LINE_WITH_END_LENGTH, '\0');
                    // Every other batch carries a side task, which runs once.
                    int side_task_runs = 0;
                    const ConversionWorkers::SideTask count_run{
                        [](void* runs) noexcept { ++*static_cast<int*>(runs); }, &side_task_runs};
                    const bool with_task = k % 2 == 0;
                    workers.start(batch, out.data(),
                                  with_task ? count_run : ConversionWorkers::SideTask{nullptr, nullptr});
                    const std::size_t lines = workers.finish();
                    workers.wait_for_side_task();
                    const std::string where = std::to_string(threads) + " threads, " +
                                              std::to_string(counts[k]) + " records, minimum " +
                                              std::to_string(min_elongation) +
                                              (stopped ? ", helpers stopped" : "");
                    EXPECT_EQ(out.substr(0, lines * LINE_WITH_END_LENGTH), expected[k]) << where;
                    EXPECT_EQ(side_task_runs, with_task ? 1 : 0) << where;
                }
            }
        }
    }
    // Asked for none or too many, a run gets one or the most.
    for (const std::size_t asked : {std::size_t{0}, ConversionWorkers::MAX_THREADS + 5}) {
        ConversionWorkers workers(0.0);
        workers.start_helpers(asked);
        EXPECT_EQ(workers.threads(), asked == 0 ? 1 : ConversionWorkers::MAX_THREADS);
    }
}

// Whole runs in this process: the catalogue and the counts of a database of
// several read blocks, read in the tool's blocks and in small ones (batches
// of two chunks), on one thread and on several, with and without a record
// limit.
TEST(ConversionWorkers, RunsGiveOneCatalogueOnAnyNumberOfThreads) {
    const Records records = example_records(10);
    testing::ScratchDir dir;
    testing::write_file(dir / "elkard.dat", records.text);
    struct Case {
        std::vector<std::string> args;
        std::size_t processed;
        double min_elongation;
    };
    const Case cases[] = {
        {{}, records.spans.size(), 0.0},
        {{"-e", "30"}, records.spans.size(), 30.0},
        {{"-n", "4400", "-e", "30"}, 4400, 30.0},
    };
    const fs::path home = fs::current_path();
    for (const Case& c : cases) {
        const std::string lines =
            expected_lines(std::span(records.spans).first(c.processed), c.min_elongation);
        const auto written = static_cast<int>(lines.size() / LINE_WITH_END_LENGTH);
        const std::string summary = testing::summary(static_cast<int>(c.processed), written);
        for (const std::size_t read_block : {READ_BLOCK_SIZE, std::size_t{100'000}}) {
            for (std::size_t threads = 1; threads <= ConversionWorkers::MAX_THREADS; ++threads) {
                std::vector<std::string> words{"elkard"};
                words.insert(words.end(), c.args.begin(), c.args.end());
                std::vector<char*> argv;
                for (std::string& word : words) argv.push_back(word.data());
                argv.push_back(nullptr);
                testing::CapturedConsole console;
                fs::current_path(dir.path());
                const int status = run_program(static_cast<int>(words.size()), argv.data(),
                                               console.file(), read_block, threads);
                fs::current_path(home);
                const std::string where = std::to_string(threads) + " threads, block of " +
                                          std::to_string(read_block) + ", " +
                                          std::to_string(c.args.size()) + " arguments";
                EXPECT_EQ(status, 0) << where;
                const std::string output = console.text();
                ASSERT_GE(output.size(), summary.size()) << where;
                EXPECT_EQ(output.substr(output.size() - summary.size()), summary) << where;
                EXPECT_EQ(testing::read_file(dir / "asteroid.cat"), lines) << where;
            }
        }
    }
}

}  // namespace
}  // namespace elkard
