#include "app/driver.hpp"

#include <cstdint>
#include <cstdlib>

#include "app/catalogue_file.hpp"
#include "app/catalogue_format.hpp"
#include "app/database_file.hpp"
#include "app/elongation_filter.hpp"
#include "app/messages.hpp"
#include "app/options.hpp"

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

// Converts records until the file ends or the limit is reached, writing the
// lines of those that pass the elongation filter. Returns false
// when a write fails; a read failure shows in database.failed().
bool convert_records(RecordReader& database, std::size_t record_length,
                     const ConversionSettings& settings, CatalogueFile& catalogue,
                     Counts& counts) {
    CatalogueLine line;
    while (settings.process_all || counts.processed != settings.limit) {
        const std::span<const char> record = database.next(record_length, MIN_RECORD_READ);
        if (record.empty()) break;
        const RecordValues values = convert_record(record, line);
        if (keep_record(values, settings.min_elongation)) {
            if (!catalogue.write_line(line)) return false;
            ++counts.written;
        }
        ++counts.processed;
    }
    return true;
}

}  // namespace

int run_program(int argc, char* argv[], std::FILE* console) {
    std::fputs(message::BANNER, console);
    const CommandLine command_line = parse_settings(argc, argv, console);
    if (command_line.exit_status) return *command_line.exit_status;

    RecordReader database;
    if (!database.open(DATABASE_FILE_NAME)) return fail(console, message::CANNOT_OPEN_DATABASE);
    CatalogueFile catalogue;
    if (!catalogue.create(CATALOGUE_FILE_NAME)) {
        return fail(console, message::CANNOT_CREATE_CATALOGUE);
    }

    if (!database.start()) return fail(console, message::CANNOT_READ_DATABASE);
    const std::size_t record_length = detect_record_length(database.pending());
    if (record_length == 0) return fail(console, message::BAD_RECORD_LENGTH);

    Counts counts;
    const bool written =
        convert_records(database, record_length, command_line.settings, catalogue, counts);
    if (database.failed()) return fail(console, message::CANNOT_READ_DATABASE);
    if (!written || !catalogue.commit()) return fail(console, message::CANNOT_WRITE_CATALOGUE);

    std::fprintf(console, message::PROCESSED_COUNT, static_cast<long long>(counts.processed));
    std::fprintf(console, message::WRITTEN_COUNT, static_cast<long long>(counts.written));
    std::fputs(message::CATALOGUE_CREATED, console);
    return EXIT_SUCCESS;
}

}  // namespace elkard
