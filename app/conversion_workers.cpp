#include "app/conversion_workers.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "app/catalogue_format.hpp"
#include "app/platform.hpp"

namespace elkard {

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

// What the threads share. A batch goes through three states: the caller
// hands it out (records, out, chunks set, next_chunk 0, batch_open), every
// thread takes chunks until none is left, and the caller, once no helper is
// at work on it, closes it (batch_open false) and gathers the lines. Helpers
// join a batch only while it is open, so none can take a chunk of the next
// batch with the records of the last.
struct ConversionWorkers::Shared {
    explicit Shared(double min) noexcept : min_elongation(min) {}

    const double min_elongation;
    std::array<std::span<const char>, MAX_BATCH> batch_room;

    // The batch being converted; set by the caller while the last batch is
    // closed, read by the helpers at work on it.
    std::span<const std::span<const char>> records;
    char* out = nullptr;
    std::size_t chunk_size = CHUNK;  // records; the last chunk may have fewer
    std::size_t chunks = 0;
    std::atomic<std::size_t> next_chunk{0};
    // The lines each chunk wrote, at out + (its first record) lines.
    std::array<std::size_t, (MAX_BATCH + CHUNK - 1) / CHUNK> kept{};

    // Guarded by lock.
    std::mutex lock;
    std::condition_variable batch_ready;  // helpers wait here for a batch
    std::condition_variable helpers_done;  // the caller waits here for them
    std::uint64_t batch_number = 0;        // batches handed out so far
    bool batch_open = false;
    std::size_t helping = 0;  // helpers at work on the open batch
    bool stopping = false;

    SunCache caller_suns;
    std::array<SunCache, MAX_THREADS - 1> helper_suns;
    std::array<std::thread, MAX_THREADS - 1> helpers;
    std::size_t helper_count = 0;
};

void ConversionWorkers::Release::operator()(Shared* shared) const noexcept {
    shared->~Shared();
    std::free(shared);
}

std::size_t ConversionWorkers::threads_for_this_machine() noexcept {
    return std::clamp<std::size_t>(platform::usable_processors(), 1, MAX_THREADS);
}

ConversionWorkers::ConversionWorkers(std::size_t threads, double min_elongation) noexcept {
    // Allocated without exceptions, as the run's other buffers are.
    void* memory = std::malloc(sizeof(Shared));
    if (memory == nullptr) return;
    shared_.reset(new (memory) Shared(min_elongation));
    const std::size_t helpers = std::clamp<std::size_t>(threads, 1, MAX_THREADS) - 1;
    try {
        for (; shared_->helper_count < helpers; ++shared_->helper_count) {
            shared_->helpers[shared_->helper_count] =
                std::thread(&ConversionWorkers::help, this, shared_->helper_count);
        }
    } catch (...) {
        // The system gives no more threads (or no memory for one): the run
        // converts on those it has.
    }
}

ConversionWorkers::~ConversionWorkers() { stop(); }

void ConversionWorkers::stop() noexcept {
    if (!shared_) return;
    Shared& s = *shared_;
    {
        const std::lock_guard guard(s.lock);
        s.stopping = true;
    }
    s.batch_ready.notify_all();
    for (std::size_t i = 0; i < s.helper_count; ++i) s.helpers[i].join();
    s.helper_count = 0;
}

std::size_t ConversionWorkers::threads() const noexcept {
    return shared_ ? 1 + shared_->helper_count : 1;
}

std::span<std::span<const char>> ConversionWorkers::batch_room() noexcept {
    return shared_->batch_room;
}

void ConversionWorkers::start(std::span<const std::span<const char>> records,
                              char* out) noexcept {
    Shared& s = *shared_;
    s.records = records.first(std::min(records.size(), MAX_BATCH));
    s.out = out;
    s.next_chunk.store(0, std::memory_order_relaxed);
    // Without a helper, or for a batch of one chunk, the batch is one chunk,
    // converted on the caller's thread in finish().
    const bool alone = s.helper_count == 0 || s.records.size() <= CHUNK;
    s.chunk_size = alone ? std::max<std::size_t>(s.records.size(), 1) : CHUNK;
    s.chunks = (s.records.size() + s.chunk_size - 1) / s.chunk_size;
    if (alone) return;
    {
        const std::lock_guard guard(s.lock);
        ++s.batch_number;
        s.batch_open = true;
    }
    s.batch_ready.notify_all();
}

std::size_t ConversionWorkers::finish() noexcept {
    Shared& s = *shared_;
    convert_chunks(s.caller_suns);
    {
        std::unique_lock guard(s.lock);
        s.helpers_done.wait(guard, [&] { return s.helping == 0; });
        s.batch_open = false;
    }
    // Every chunk is converted (the caller's by now, each helper's before it
    // stopped helping): its lines move up to follow those of the chunk before.
    std::size_t lines = 0;
    for (std::size_t c = 0; c < s.chunks; ++c) {
        const char* from = s.out + c * s.chunk_size * LINE_WITH_END_LENGTH;
        char* to = s.out + lines * LINE_WITH_END_LENGTH;
        if (to != from) std::memmove(to, from, s.kept[c] * LINE_WITH_END_LENGTH);
        lines += s.kept[c];
    }
    s.chunks = 0;
    return lines;
}

void ConversionWorkers::convert_chunks(SunCache& suns) noexcept {
    Shared& s = *shared_;
    for (;;) {
        const std::size_t c = s.next_chunk.fetch_add(1, std::memory_order_relaxed);
        if (c >= s.chunks) return;
        const std::size_t first = c * s.chunk_size;
        const std::size_t count = std::min(s.chunk_size, s.records.size() - first);
        s.kept[c] = convert_and_keep(s.records.subspan(first, count), s.min_elongation, suns,
                                     s.out + first * LINE_WITH_END_LENGTH);
    }
}

void ConversionWorkers::help(std::size_t helper) noexcept {
    platform::keep_interruptions_off_this_thread();
    Shared& s = *shared_;
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock guard(s.lock);
            s.batch_ready.wait(
                guard, [&] { return s.stopping || (s.batch_open && s.batch_number != seen); });
            if (s.stopping) return;
            seen = s.batch_number;
            ++s.helping;
        }
        convert_chunks(s.helper_suns[helper]);
        {
            const std::lock_guard guard(s.lock);
            if (--s.helping == 0) s.helpers_done.notify_one();
        }
    }
}

}  // namespace elkard
