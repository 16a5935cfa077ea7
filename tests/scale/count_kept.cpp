// The scale test's second count: how many records of a generated database
// (LF line ends, as make_database writes them) a run would keep at each of
// the given minimum elongations, found without the tool's reader or its fast
// path. Records are read with a plain stream and decided one at a time by
// keep_record, which computes the Sun for every record; the tool decides
// them in batches with the Sun of each epoch remembered.
//
//   count_kept <database> <min elongation>...
//   prints one line per minimum: "<min elongation> <records kept>"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/elongation_filter.hpp"

namespace {

struct Range {
    std::uint64_t first;
    std::uint64_t end;
};

// Counts, for records [first, end) of the database, the records kept at each
// minimum. Returns false when a record cannot be read or has no LF.
bool count_range(const char* path, Range range, const std::vector<double>& minimums,
                 std::vector<std::uint64_t>& kept) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(range.first * elkard::RECORD_LENGTH_LF));
    std::array<char, elkard::RECORD_LENGTH_LF> record;
    kept.assign(minimums.size(), 0);
    for (std::uint64_t i = range.first; i < range.end; ++i) {
        if (!in.read(record.data(), record.size()) || record.back() != '\n') return false;
        elkard::CatalogueLine line;
        const elkard::RecordValues values = elkard::convert_record(record, line);
        for (std::size_t m = 0; m < minimums.size(); ++m) {
            kept[m] += elkard::keep_record(values, minimums[m]) ? 1 : 0;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::cerr << "usage: count_kept <database> <min elongation>...\n";
        return 2;
    }
    const char* path = argv[1];
    std::vector<double> minimums;
    for (int i = 2; i < argc; ++i) minimums.push_back(std::strtod(argv[i], nullptr));

    const std::uint64_t size = std::filesystem::file_size(path);
    if (size % elkard::RECORD_LENGTH_LF != 0) {
        std::cerr << "count_kept: " << path << " is not whole records of 268 bytes\n";
        return 1;
    }
    const std::uint64_t records = size / elkard::RECORD_LENGTH_LF;

    // The records are independent: a contiguous share for every processor.
    const std::uint64_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<std::uint64_t>> counts(workers);
    std::vector<char> ok(workers, 0);
    std::vector<std::thread> threads;
    for (std::uint64_t w = 0; w < workers; ++w) {
        const Range range{records * w / workers, records * (w + 1) / workers};
        threads.emplace_back([&, w, range] { ok[w] = count_range(path, range, minimums, counts[w]); });
    }
    for (std::thread& thread : threads) thread.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) {
        std::cerr << "count_kept: cannot read the records of " << path << "\n";
        return 1;
    }
    for (std::size_t m = 0; m < minimums.size(); ++m) {
        std::uint64_t total = 0;
        for (const auto& count : counts) total += count[m];
        std::cout << argv[2 + m] << ' ' << total << '\n';
    }
    return 0;
}
