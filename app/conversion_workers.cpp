#include "app/conversion_workers.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "app/catalogue_format.hpp"
#include "app/platform.hpp"

namespace elkard {

namespace {

// Converts records and writes the lines of those the elongation filter
// keeps, each with its line end, one after another in the records' order.
//   records:        the records (each at least RECORD_TEXT_LENGTH bytes)
//   min_elongation: the filter's minimum, degrees
//   suns:           the Sun's positions met so far, on this thread
//   out:            room for records.size() lines with their line ends
//   returns:        the number of lines written
std::size_t convert_and_keep(std::span<const std::span<const char>> records,
                             double min_elongation, SunCache& suns, char* out) noexcept {
    std::array<CatalogueLine, FILTER_BATCH> lines;
    std::array<RecordValues, FILTER_BATCH> values;
    std::array<bool, FILTER_BATCH> keep{};
    std::size_t written = 0;
    for (std::size_t first = 0; first < records.size(); first += FILTER_BATCH) {
        const std::size_t count = std::min(FILTER_BATCH, records.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = convert_record(records[first + i], lines[i]);
        }
        keep_records(values, count, min_elongation, suns, keep);
        for (std::size_t i = 0; i < count; ++i) {
            if (!keep[i]) continue;
            char* line = out + written * LINE_WITH_END_LENGTH;
            std::memcpy(line, lines[i].data(), LINE_LENGTH);
            std::memcpy(line + LINE_LENGTH, LINE_END, LINE_END_LENGTH);
            ++written;
        }
    }
    return written;
}

}  // namespace

// What the threads share, and how a batch goes from the caller to the
// helpers and back without a lock:
//   1. The caller writes the batch (records, out, chunk_size), sets
//      `converted` to 0, then publishes the batch in `claim` and its number
//      in `batch_number`, which wakes the helpers.
//   2. Every thread takes chunks by advancing `claim` while it names that
//      batch and has chunks left: one word for the batch's number, its
//      number of chunks and the next chunk, so a thread that still looks at
//      an older batch can take nothing of a newer one. Only after taking a
//      chunk does a thread read the batch; it writes the chunk's lines and
//      their count, then counts the chunk in `converted`.
//   3. The caller waits until `converted` counts every chunk, and only then
//      writes the next batch: no thread reads a batch that is being written.
//   4. A batch's side task is published as the batch's number in
//      `side_task_batch` and taken by exchanging that for 0: by a helper as
//      it wakes, or by the caller when it waits for the task and no helper
//      has taken it. It may go on after the batch is converted; the thread
//      that did it sets `side_task_done` to the batch's number, which the
//      caller waits for before the next batch.
// Acquire and release order each step after the one before (the caller's
// writes of 1 before the helpers' reads of 2 and 4, the helpers' writes of
// 2 and 4 before the caller's gathering in 3 and its wait in 4).
struct ConversionWorkers::Shared {
    explicit Shared(double min) noexcept : min_elongation(min) {}

    const double min_elongation;
    std::array<std::span<const char>, MAX_BATCH> batch_room;

    // The batch being converted.
    std::span<const std::span<const char>> records;
    char* out = nullptr;
    std::size_t chunk_size = CHUNK;  // records; the last chunk may have fewer
    std::uint32_t chunks = 0;
    SideTask side_task{nullptr, nullptr};
    std::uint32_t side_task_waiting = 0;  // its batch, until the caller saw it done
    // The lines each chunk wrote, at out + (its first record) lines.
    std::array<std::size_t, MAX_CHUNKS> kept{};

    // The batch's number (high 32 bits), its chunks (next 16 bits) and the
    // next chunk to take (low 16 bits).
    std::atomic<std::uint64_t> claim{0};
    // The number of the last batch handed to the helpers (or, at the end,
    // one more): they wait for it to change.
    std::atomic<std::uint32_t> batch_number{0};
    // The number of the batch whose side task is still to be taken, or 0;
    // and of the last batch whose side task is done.
    std::atomic<std::uint32_t> side_task_batch{0};
    std::atomic<std::uint32_t> side_task_done{0};
    // Chunks of the current batch converted: the caller waits for them.
    std::atomic<std::uint32_t> converted{0};
    std::atomic<bool> stopping{false};
    std::uint32_t batches = 0;  // batches started so far (the caller's count)

    SunCache caller_suns;
    std::array<SunCache, MAX_THREADS - 1> helper_suns;
    std::array<std::thread, MAX_THREADS - 1> helpers;
    std::size_t helper_count = 0;
};

namespace {

constexpr std::uint32_t NO_CHUNK = 0xFFFF;

constexpr std::uint64_t claim_word(std::uint32_t batch, std::uint32_t chunks) noexcept {
    return (std::uint64_t{batch} << 32) | (std::uint64_t{chunks} << 16);
}

// Takes the next chunk of batch `batch`: its index, with the batch's number
// of chunks in `chunks`; NO_CHUNK when that batch has none left or is over.
std::uint32_t take_chunk(std::atomic<std::uint64_t>& claim, std::uint32_t batch,
                         std::uint32_t& chunks) noexcept {
    std::uint64_t word = claim.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(word >> 32) != batch) return NO_CHUNK;
        const auto total = static_cast<std::uint32_t>((word >> 16) & 0xFFFF);
        const auto next = static_cast<std::uint32_t>(word & 0xFFFF);
        if (next >= total) return NO_CHUNK;
        if (claim.compare_exchange_weak(word, word + 1, std::memory_order_acquire,
                                        std::memory_order_acquire)) {
            chunks = total;
            return next;
        }
    }
}

}  // namespace

void ConversionWorkers::Release::operator()(Shared* shared) const noexcept {
    shared->~Shared();
    std::free(shared);
}

std::size_t ConversionWorkers::threads_for_this_machine() noexcept {
    return std::clamp<std::size_t>(platform::usable_processors(), 1, MAX_THREADS);
}

ConversionWorkers::ConversionWorkers(double min_elongation) noexcept {
    // Allocated without exceptions, as the run's other buffers are.
    void* memory = std::malloc(sizeof(Shared));
    if (memory != nullptr) shared_.reset(new (memory) Shared(min_elongation));
}

void ConversionWorkers::start_helpers(std::size_t threads) noexcept {
    Shared& s = *shared_;
    const std::size_t helpers = std::clamp<std::size_t>(threads, 1, MAX_THREADS) - 1;
    if (s.helper_count != 0 || s.stopping.load(std::memory_order_relaxed)) return;
    try {
        for (; s.helper_count < helpers; ++s.helper_count) {
            s.helpers[s.helper_count] = std::thread(&ConversionWorkers::help, this, s.helper_count);
        }
    } catch (...) {
        // The system gives no more threads (or no memory for one): the run
        // converts on those it has.
    }
}

ConversionWorkers::~ConversionWorkers() { stop(); }

void ConversionWorkers::stop() noexcept {
    if (!shared_) return;
    wait_for_side_task();
    if (shared_->helper_count == 0) return;
    Shared& s = *shared_;
    s.stopping.store(true, std::memory_order_release);
    s.batch_number.fetch_add(1, std::memory_order_release);
    platform::wake_waiters(s.batch_number);
    for (std::size_t i = 0; i < s.helper_count; ++i) s.helpers[i].join();
    s.helper_count = 0;
}

std::size_t ConversionWorkers::threads() const noexcept {
    return shared_ ? 1 + shared_->helper_count : 1;
}

std::span<std::span<const char>> ConversionWorkers::batch_room() noexcept {
    return shared_->batch_room;
}

void ConversionWorkers::start(std::span<const std::span<const char>> records, char* out,
                              SideTask side_task) noexcept {
    wait_for_side_task();
    Shared& s = *shared_;
    s.records = records.first(std::min(records.size(), MAX_BATCH));
    s.out = out;
    // Without a helper, or for a batch of one chunk, the batch is one chunk,
    // converted on the caller's thread in finish().
    const bool alone = s.helper_count == 0 || s.records.size() <= CHUNK;
    s.chunk_size = alone ? std::max<std::size_t>(s.records.size(), 1) : CHUNK;
    s.chunks = static_cast<std::uint32_t>((s.records.size() + s.chunk_size - 1) / s.chunk_size);
    s.converted.store(0, std::memory_order_relaxed);
    ++s.batches;
    s.side_task = side_task;
    s.side_task_waiting = side_task.run != nullptr ? s.batches : 0;
    s.side_task_batch.store(s.side_task_waiting, std::memory_order_release);
    s.claim.store(claim_word(s.batches, s.chunks), std::memory_order_release);
    if (alone) return;
    s.batch_number.store(s.batches, std::memory_order_release);
    platform::wake_waiters(s.batch_number);
}

std::size_t ConversionWorkers::finish() noexcept {
    Shared& s = *shared_;
    convert_chunks(s.caller_suns, s.batches);
    for (std::uint32_t done; (done = s.converted.load(std::memory_order_acquire)) != s.chunks;) {
        platform::wait_for_change(s.converted, done);
    }
    // Every chunk is converted: its lines move up to follow those of the
    // chunk before.
    std::size_t lines = 0;
    for (std::size_t c = 0; c < s.chunks; ++c) {
        const char* from = s.out + c * s.chunk_size * LINE_WITH_END_LENGTH;
        char* to = s.out + lines * LINE_WITH_END_LENGTH;
        if (to != from) std::memmove(to, from, s.kept[c] * LINE_WITH_END_LENGTH);
        lines += s.kept[c];
    }
    return lines;
}

void ConversionWorkers::convert_chunks(SunCache& suns, std::uint32_t batch) noexcept {
    Shared& s = *shared_;
    std::uint32_t chunks = 0;
    for (std::uint32_t c; (c = take_chunk(s.claim, batch, chunks)) != NO_CHUNK;) {
        const std::size_t first = c * s.chunk_size;
        const std::size_t count = std::min(s.chunk_size, s.records.size() - first);
        s.kept[c] = convert_and_keep(s.records.subspan(first, count), s.min_elongation, suns,
                                     s.out + first * LINE_WITH_END_LENGTH);
        if (s.converted.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
            platform::wake_waiters(s.converted);
        }
    }
}

void ConversionWorkers::do_side_task(std::uint32_t batch) noexcept {
    Shared& s = *shared_;
    std::uint32_t expected = batch;
    if (!s.side_task_batch.compare_exchange_strong(expected, 0, std::memory_order_acquire)) return;
    s.side_task.run(s.side_task.context);
    s.side_task_done.store(batch, std::memory_order_release);
    platform::wake_waiters(s.side_task_done);
}

void ConversionWorkers::wait_for_side_task() noexcept {
    Shared& s = *shared_;
    const std::uint32_t batch = s.side_task_waiting;
    if (batch == 0) return;
    do_side_task(batch);  // unless a helper has taken it
    for (std::uint32_t done; (done = s.side_task_done.load(std::memory_order_acquire)) != batch;) {
        platform::wait_for_change(s.side_task_done, done);
    }
    s.side_task_waiting = 0;
}

void ConversionWorkers::help(std::size_t helper) noexcept {
    platform::keep_interruptions_off_this_thread();
    Shared& s = *shared_;
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t batch;
        while ((batch = s.batch_number.load(std::memory_order_acquire)) == seen) {
            platform::wait_for_change(s.batch_number, seen);
        }
        if (s.stopping.load(std::memory_order_acquire)) return;
        seen = batch;
        do_side_task(batch);
        convert_chunks(s.helper_suns[helper], batch);
    }
}

}  // namespace elkard
