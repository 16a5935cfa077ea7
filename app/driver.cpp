#include "app/driver.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/catalogue_file.hpp"
#include "app/catalogue_format.hpp"
#include "app/conversion_workers.hpp"
#include "app/database_file.hpp"
#include "app/elongation_filter.hpp"
#include "app/messages.hpp"
#include "app/options.hpp"
#include "app/platform.hpp"

namespace elkard {
namespace {

struct Counts {
    std::int64_t processed = 0;
    std::int64_t written = 0;
};

int fail(std::FILE* console, const char* message) {
    std::fputs(message, console);
    return EXIT_FAILURE;
}

// Opens the database under its own name or, where there is no file of that
// name, under the name in capitals.
bool open_database(RecordReader& database) {
    return database.open(DATABASE_FILE_NAME) || (!platform::entry_exists(DATABASE_FILE_NAME) &&
                                                 database.open(DATABASE_FILE_NAME_UPPER_CASE));
}

static_assert(ConversionWorkers::MAX_BATCH <= CatalogueFile::MAX_LINES_AT_ONCE);

// The writing of the catalogue's lines set aside, as a batch's side task.
struct WriteSetAside {
    CatalogueFile* catalogue;
    bool written;
    static void run(void* context) noexcept {
        auto& task = *static_cast<WriteSetAside*>(context);
        task.written = task.catalogue->write_set_aside();
    }
};

// Converts records until the file ends or the limit is reached, writing the
// lines of those that pass the elongation filter, in database order. Records
// are taken a batch at a time, as many as the read buffer holds, and
// converted on all the workers' threads. Returns false when a write fails;
// a read failure shows in database.failed(). One loop for each record
// length, so that the reader's test of a usual record knows it.
template <std::size_t RECORD_LENGTH>
bool convert_records(RecordReader& database, const ConversionSettings& settings,
                     ConversionWorkers& workers, CatalogueFile& catalogue, Counts& counts) {
    const std::span<std::span<const char>> batch = workers.batch_room();
    WriteSetAside write{&catalogue, true};
    std::size_t lines = 0;  // of the batch before, not yet taken by the catalogue
    for (;;) {
        std::size_t count = 0;
        const auto room = [&] {
            return count < batch.size() &&
                   (settings.process_all ||
                    counts.processed + static_cast<std::int64_t>(count) != settings.limit);
        };
        // The first record however it comes, the others only while they
        // come from the read buffer as they stand: the batch's records then
        // stay where they are until it is converted.
        if (room()) {
            const std::span<const char> record = database.next(RECORD_LENGTH);
            if (!record.empty()) batch[count++] = record;
        }
        while (room() && database.next_is_usual(RECORD_LENGTH)) {
            batch[count++] = database.next_usual(RECORD_LENGTH);
        }

        // The lines set aside are written while the batch before converts
        // and this one is read, by a helper thread where there is one; the
        // batch before's lines are taken once that is done.
        workers.wait_for_side_task();
        if (!write.written) return false;
        catalogue.add_lines(lines);
        lines = 0;
        if (count == 0) return true;

        char* out = catalogue.line_room(count);
        if (out == nullptr) return false;
        workers.start(batch.first(count), out, {&WriteSetAside::run, &write});
        lines = workers.finish();
        counts.written += static_cast<std::int64_t>(lines);
        counts.processed += static_cast<std::int64_t>(count);
    }
}

// The run itself; run_program adds what concerns the console as a whole.
int convert(int argc, char* argv[], std::FILE* console, std::size_t read_block,
            std::size_t threads) {
    std::fputs(message::BANNER, console);
    const CommandLine command_line = parse_settings(argc, argv, console);
    if (command_line.exit_status) return *command_line.exit_status;
    // So that a log shows the settings even if the run is killed.
    std::fflush(console);

    // Everything a run needs, allocated before any file is touched; nothing
    // allocates afterwards but the helper threads' start, which a run can do
    // without.
    const ConversionSettings& settings = command_line.settings;
    RecordReader database(read_block);
    CatalogueFile catalogue;
    ConversionWorkers workers(settings.min_elongation);
    if (!database.ready() || !catalogue.ready() || !workers.ready()) {
        return fail(console, message::OUT_OF_MEMORY);
    }

    if (!open_database(database)) return fail(console, message::CANNOT_OPEN_DATABASE);
    if (!catalogue.create(CATALOGUE_FILE_NAME)) {
        return fail(console, message::CANNOT_CREATE_CATALOGUE);
    }

    const std::size_t record_length = database.start();
    if (database.failed()) return fail(console, message::CANNOT_READ_DATABASE);
    if (record_length == 0) return fail(console, message::BAD_RECORD_LENGTH);

    workers.start_helpers(threads);
    Counts counts;
    const bool written =
        record_length == RECORD_LENGTH_LF
            ? convert_records<RECORD_LENGTH_LF>(database, settings, workers, catalogue, counts)
            : convert_records<RECORD_LENGTH_CRLF>(database, settings, workers, catalogue, counts);
    workers.stop();
    if (database.failed()) return fail(console, message::CANNOT_READ_DATABASE);
    if (database.damaged_record() != 0) {
        std::fprintf(console, message::BAD_RECORD_LENGTH_AT, database.damaged_record());
        return EXIT_FAILURE;
    }
    if (!written || !catalogue.write_out()) return fail(console, message::CANNOT_WRITE_CATALOGUE);
    // As late as possible: the database as read is the database as it is.
    if (!database.unchanged()) return fail(console, message::CANNOT_READ_DATABASE);
    if (!catalogue.commit()) return fail(console, message::CANNOT_WRITE_CATALOGUE);

    std::fprintf(console, message::PROCESSED_COUNT, static_cast<long long>(counts.processed));
    std::fprintf(console, message::WRITTEN_COUNT, static_cast<long long>(counts.written));
    std::fputs(message::CATALOGUE_CREATED, console);
    return EXIT_SUCCESS;
}

// The whole run; status after it, with the console's failures.
int finished_run(int argc, char* argv[], std::FILE* console, std::size_t read_block,
                 std::size_t threads) {
    platform::prepare_process();
    int status = EXIT_FAILURE;
    try {
        status = convert(argc, argv, console, read_block, threads);
    } catch (const std::bad_alloc&) {
        // Only an option's value of more than 64 characters asks for memory
        // that may throw (see parse_decimal), before any file is touched.
        status = fail(console, message::OUT_OF_MEMORY);
    }
    // A message that could not be written (a full disk, a closed pipe) is a
    // failure even when the conversion itself succeeded.
    if (std::fflush(console) != 0 || std::ferror(console) != 0) status = EXIT_FAILURE;
    return status;
}

}  // namespace

// Interruptions held by a successful commit stay held: the process ends
// with this status.
int run_program(int argc, char* argv[], std::FILE* console) {
    return finished_run(argc, argv, console, READ_BLOCK_SIZE,
                        ConversionWorkers::threads_for_this_machine());
}

int run_program(int argc, char* argv[], std::FILE* console, std::size_t read_block,
                std::size_t threads) {
    const int status = finished_run(argc, argv, console, read_block, threads);
    platform::release_interruptions();
    return status;
}

}  // namespace elkard
