// Cost of the per-record steps of the tool: cutting a record into its line
// and values, and the elongation decision, one record at a time and in
// batches with the Sun remembered. Records come from the bundled example.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"

namespace {

const std::vector<std::string>& sample_records() {
    static const std::vector<std::string> records = [] {
        std::vector<std::string> lines;
        std::ifstream in(ELKARD_SAMPLE_DATABASE, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }();
    return records;
}

std::vector<elkard::RecordValues> sample_values() {
    std::vector<elkard::RecordValues> values;
    elkard::CatalogueLine line;
    for (const std::string& record : sample_records()) {
        values.push_back(elkard::convert_record(record, line));
    }
    return values;
}

void BM_convert_record(benchmark::State& state) {
    const auto& records = sample_records();
    elkard::CatalogueLine line;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(elkard::convert_record(records[i], line));
        benchmark::ClobberMemory();
        i = i + 1 == records.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_convert_record);

// The plain decision: the Sun and both Kepler solutions for every record.
void BM_keep_record(benchmark::State& state) {
    const auto values = sample_values();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(elkard::keep_record(values[i], 30.0));
        i = i + 1 == values.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_keep_record);

// The tool's decision: batches, the Sun remembered; items are records.
void BM_keep_records(benchmark::State& state) {
    const auto values = sample_values();
    elkard::SunCache suns;
    std::array<elkard::RecordValues, elkard::FILTER_BATCH> batch;
    std::array<bool, elkard::FILTER_BATCH> keep{};
    std::size_t i = 0;
    for (auto _ : state) {
        for (auto& slot : batch) {
            slot = values[i];
            i = i + 1 == values.size() ? 0 : i + 1;
        }
        elkard::keep_records(batch, batch.size(), 30.0, suns, keep);
        benchmark::DoNotOptimize(keep);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}
BENCHMARK(BM_keep_records);

}  // namespace

BENCHMARK_MAIN();
