// Converting records on several processors at once: a batch of records is
// cut into chunks, which the calling thread and helper threads take in turn;
// the lines come out in the records' order, the same bytes whatever the
// number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/database_file.hpp"
#include "app/elongation_filter.hpp"

namespace elkard {

// The threads of a run's conversion. Made, with the memory they need, before
// the run touches a file; the helper threads are started once the files are
// open. A helper thread that cannot be started is simply not there, so a
// run never fails for want of one.
class ConversionWorkers {
public:
    // Most threads a run converts on, the caller's included: beyond this
    // the conversion waits on reading and writing anyway.
    static constexpr std::size_t MAX_THREADS = 8;
    // Records a chunk holds: a few of the filter's batches.
    static constexpr std::size_t CHUNK = 4 * FILTER_BATCH;
    // Most records a batch holds: a read block's worth.
    static constexpr std::size_t MAX_BATCH = READ_BLOCK_SIZE / RECORD_LENGTH_LF;

    // How many threads a run uses on this machine: its usable processors,
    // at most MAX_THREADS.
    static std::size_t threads_for_this_machine() noexcept;

    //   min_elongation: the filter's minimum, degrees
    explicit ConversionWorkers(double min_elongation) noexcept;
    // Stops the helper threads and waits for them to end (see stop()).
    ~ConversionWorkers();
    ConversionWorkers(const ConversionWorkers&) = delete;
    ConversionWorkers& operator=(const ConversionWorkers&) = delete;

    // Whether the memory it needs could be had.
    [[nodiscard]] bool ready() const noexcept { return shared_ != nullptr; }

    // Starts the helper threads (once; needs ready()).
    //   threads: the threads to convert on, the caller's included (1: no
    //            helper thread); 0 is taken as 1, more than MAX_THREADS as
    //            MAX_THREADS
    void start_helpers(std::size_t threads) noexcept;

    // The threads converting, the caller's included.
    [[nodiscard]] std::size_t threads() const noexcept;

    // Room for the records of one batch, MAX_BATCH of them.
    [[nodiscard]] std::span<std::span<const char>> batch_room() noexcept;

    // Work a batch carries besides its records, done once, by a helper
    // thread while the others convert and, if need be, after (by the
    // caller's thread where no helper has taken it by the time the caller
    // waits for it): the writing of the batch before's lines, in the tool.
    struct SideTask {
        void (*run)(void* context) noexcept;
        void* context;
    };

    // Converts up to MAX_BATCH records and writes the lines of those the
    // elongation filter keeps, each with its line end, one after another in
    // the records' order, on every thread; and does the batch's side task.
    // start() hands the batch to the helpers and returns at once; finish()
    // converts on the caller's thread too until the batch's records are
    // done; wait_for_side_task() waits until its side task is done too
    // (start() and stop() wait for it first). The records and out must stay
    // as they are from start() until finish() returns, and each start() must
    // be followed by its finish(); what the side task uses must stay as it
    // is until it is done.
    //   records:   at most MAX_BATCH (the first of batch_room(), say)
    //   out:       room for records.size() lines with their line ends
    //   side_task: none when run is nullptr
    //   returns:   the number of lines written
    void start(std::span<const std::span<const char>> records, char* out,
               SideTask side_task = {nullptr, nullptr}) noexcept;
    std::size_t finish() noexcept;
    void wait_for_side_task() noexcept;

    // Stops the helper threads and waits for them to end; batches are
    // then converted on the caller's thread alone. A run stops them before its
    // commit, so that only its main thread is left to hold interruptions.
    void stop() noexcept;

private:
    struct Shared;
    struct Release {
        void operator()(Shared* shared) const noexcept;
    };
    // Most chunks a batch has.
    static constexpr std::size_t MAX_CHUNKS = (MAX_BATCH + CHUNK - 1) / CHUNK;
    // Converts chunks of batch `batch` until none is left to take.
    void convert_chunks(SunCache& suns, std::uint32_t batch) noexcept;
    // Does the side task of batch `batch` unless another thread has taken it.
    void do_side_task(std::uint32_t batch) noexcept;
    void help(std::size_t helper) noexcept;

    std::unique_ptr<Shared, Release> shared_;
};

}  // namespace elkard
