// The built tool run end to end in a scratch directory: console output, exit
// status and the catalogue's bytes, on good and damaged databases, and what
// survives a failed run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue_format.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;
using testing::BANNER;
using testing::DEFAULT_NOTICES;
using testing::make_record;
using testing::OLD_CATALOGUE;
using testing::read_file;
using testing::run_elkard;
using testing::ScratchDir;
using testing::summary;
using testing::write_file;
using namespace std::string_literals;

std::vector<std::string> lines_of(const std::string& catalogue) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < catalogue.size(); at += LINE_WITH_END_LENGTH) {
        lines.push_back(catalogue.substr(at, LINE_WITH_END_LENGTH));
    }
    return lines;
}

TEST(ConversionRun, LfAndCrLfDatabasesGiveTheSameCatalogue) {
    const std::string lf = testing::sample_database();
    ScratchDir lf_dir, crlf_dir;
    write_file(lf_dir / "elkard.dat", lf);
    write_file(crlf_dir / "elkard.dat", testing::to_crlf(lf));

    const auto lf_run = run_elkard(lf_dir.path(), {});
    const auto crlf_run = run_elkard(crlf_dir.path(), {});
    EXPECT_EQ(lf_run.exit_status, 0);
    EXPECT_EQ(lf_run.output, BANNER + DEFAULT_NOTICES + summary(500, 500));
    EXPECT_EQ(crlf_run.exit_status, 0);
    EXPECT_EQ(crlf_run.output, lf_run.output);

    const std::string catalogue = read_file(lf_dir / "asteroid.cat");
    EXPECT_EQ(read_file(crlf_dir / "asteroid.cat"), catalogue);

    // Each line is the cut of its own record, with CR LF.
    const auto records = testing::records_of(lf);
    const auto lines = lines_of(catalogue);
    ASSERT_EQ(catalogue.size(), 500 * LINE_WITH_END_LENGTH);
    for (std::size_t i = 0; i < records.size(); ++i) {
        CatalogueLine line;
        convert_record(records[i], line);
        ASSERT_EQ(lines[i], std::string(line.begin(), line.end()) + "\r\n") << "record " << i;
    }
    EXPECT_EQ(lf_dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

TEST(ConversionRun, RecordLimit) {
    const std::string database = testing::sample_database();
    ScratchDir full_dir;
    write_file(full_dir / "elkard.dat", database);
    ASSERT_EQ(run_elkard(full_dir.path(), {}).exit_status, 0);
    const std::string full = read_file(full_dir / "asteroid.cat");

    const struct {
        std::vector<std::string> args;
        int processed;
    } cases[] = {{{"-n", "3"}, 3}, {{"-n0"}, 0}, {{"-n", "1000"}, 500}, {{"-n", "500"}, 500}};
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", database);
        const auto run = run_elkard(dir.path(), c.args);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, BANNER + "Will process " + c.args.back().substr(c.args.size() == 1 ? 2 : 0) +
                                  " asteroids\nWill output asteroids independent of elongation\n" +
                                  summary(c.processed, c.processed));
        EXPECT_EQ(read_file(dir / "asteroid.cat"),
                  full.substr(0, static_cast<std::size_t>(c.processed) * LINE_WITH_END_LENGTH));
    }
}

TEST(ConversionRun, LastRecordsAndWhatMayFollowThem) {
    const std::string a = make_record({{0, "     1"}, {7, "First"}});
    const std::string b = make_record({{0, "     2"}, {7, "Second"}});
    const struct {
        const char* what;
        std::string database;
        int processed;
    } cases[] = {
        // The last record's 267 characters are all there; it may end in
        // either line end, a lone CR, a Ctrl-Z or nothing.
        {"LF, last record without line end", a + "\n" + b, 2},
        {"CR LF, last record without line end", a + "\r\n" + b, 2},
        {"CR LF, last record ends in CR only", a + "\r\n" + b + "\r", 2},
        {"LF, last record ends in a lone CR", a + "\n" + b + "\r", 2},
        {"LF, last record ends in CR LF", a + "\n" + b + "\r\n", 2},
        {"CR LF, last record ends in LF", a + "\r\n" + b + "\n", 2},
        {"a single record", a + "\n", 1},
        // A file that is one record without its line end is converted as
        // that record would be at the end of a longer file.
        {"a single record without line end", a, 1},
        {"a single record ending in CR only", a + "\r", 1},
        {"a single record ending in Ctrl-Z", a + "\x1A", 1},
        // What may follow the last record without being one: empty lines,
        // lines of blanks, an editor's end-of-file mark. It is not
        // converted.
        {"an empty line", a + "\n" + b + "\n\n", 2},
        {"a CR LF empty line after LF records", a + "\n" + b + "\n\r\n", 2},
        {"Ctrl-Z after CR LF records", a + "\r\n" + b + "\r\n\x1A", 2},
        {"Ctrl-Z after a last record without its line end", a + "\n" + b + "\x1A", 2},
        {"a line of blanks after a last record without its line end", a + "\n" + b + "  \n", 2},
        {"blanks and line ends", a + "\r\n" + b + "\r\n  \r\n \n\x1A"s, 2},
        {"blanks ended by a lone CR", a + "\n" + b + "\n   \r", 2},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", c.database);
        const auto run = run_elkard(dir.path(), {});
        EXPECT_EQ(run.exit_status, 0) << c.what << ": " << run.output;
        EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + summary(c.processed, c.processed))
            << c.what;
        const auto lines = lines_of(read_file(dir / "asteroid.cat"));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.processed)) << c.what;
        EXPECT_EQ(lines.back().substr(0, 14), c.processed == 1 ? "      1)First " : "      2)Second")
            << c.what;
    }
}

// The end of the example database, as downloads, editors and damage leave
// it. Filler after the last record is never a record, however long; a
// record of filler that data follows converts as a record of blanks; a
// database cut short, or ending in anything but filler, fails at the first
// record that is not whole, and the earlier catalogue stays.
TEST(ConversionRun, TheEndOfTheExampleDatabase) {
    const std::string example = testing::sample_database();
    const std::string crlf = testing::to_crlf(example);
    const std::string reference = testing::catalogue_of(example);
    ASSERT_EQ(reference.size(), 500 * LINE_WITH_END_LENGTH);
    const std::size_t half = 250 * RECORD_LENGTH_LF;
    const std::size_t half_lines = 250 * LINE_WITH_END_LENGTH;
    // A record of blanks, read column by column: number 0 and the epoch's
    // ".0", all else blank.
    std::string blank_line(LINE_LENGTH, ' ');
    blank_line.replace(0, 8, "      0)");
    blank_line.replace(57, 2, ".0");
    blank_line += "\r\n";
    const auto without_last_line_end = [](const std::string& database, std::size_t length) {
        return database.substr(0, database.size() - length);
    };
    std::string ctrl_z_at_139 = example;
    ctrl_z_at_139[139 * RECORD_LENGTH_LF - 1] = '\x1A';
    std::string lost_in_last = example;
    lost_in_last.erase(example.size() - 100, 1);
    std::string lost_in_last_crlf = crlf;
    lost_in_last_crlf.erase(crlf.size() - 100, 1);

    const struct {
        const char* what;
        std::string database;
        int record;  // named in the failure; 0: the run succeeds
        std::string catalogue = {};  // on success; empty: the reference
    } cases[] = {
        {"600 LF after the last record", example + std::string(600, '\n'), 0},
        {"266 blanks and LF", example + std::string(266, ' ') + "\n", 0},
        {"300 Ctrl-Z", example + std::string(300, '\x1A'), 0},
        {"the last record without its line end, then a line of blanks",
         without_last_line_end(example, 1) + "  \n", 0},
        {"CR LF, the last record ending in LF alone", without_last_line_end(crlf, 2) + "\n", 0},
        {"LF, the last record ending in CR LF", without_last_line_end(example, 1) + "\r\n", 0},
        {"a record of blanks between records 250 and 251",
         example.substr(0, half) + std::string(267, ' ') + "\n" + example.substr(half), 0,
         reference.substr(0, half_lines) + blank_line + reference.substr(half_lines)},
        {"two records' worth of LF between records 250 and 251",
         example.substr(0, half) + std::string(2 * RECORD_LENGTH_LF, '\n') + example.substr(half), 0,
         reference.substr(0, half_lines) + blank_line + blank_line + reference.substr(half_lines)},
        // head -c 2414: nine records and two blanks of the tenth.
        {"cut inside a record's leading blanks", example.substr(0, 9 * RECORD_LENGTH_LF + 2), 10},
        {"cut inside the last record's leading blanks",
         example + example.substr(0, 2), 501},
        {"one NUL after the last record", example + '\0', 501},
        {"266 NULs", example + std::string(266, '\0'), 501},
        {"267 NULs", example + std::string(267, '\0'), 501},
        {"the last record cut, then NULs to its length",
         without_last_line_end(example, 1).substr(0, example.size() - 1 - 100) +
             std::string(100, '\0'),
         500},
        {"268 NULs", example + std::string(268, '\0'), 501},
        {"600 NULs", example + std::string(600, '\0'), 501},
        {"a byte lost inside the last record", lost_in_last, 500},
        {"CR LF, a byte lost inside the last record", lost_in_last_crlf, 500},
        {"Ctrl-Z at record 139's line end", ctrl_z_at_139, 139},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", c.database);
        write_file(dir / "asteroid.cat", OLD_CATALOGUE);
        const auto run = run_elkard(dir.path(), {});
        if (c.record == 0) {
            const std::string expected = c.catalogue.empty() ? reference : c.catalogue;
            const int lines = static_cast<int>(expected.size() / LINE_WITH_END_LENGTH);
            EXPECT_EQ(run.exit_status, 0) << c.what;
            EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + summary(lines, lines)) << c.what;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), expected) << c.what;
            continue;
        }
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES +
                                  "Input file has incorrect record length at record " +
                                  std::to_string(c.record) + ".")
            << c.what;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
    }
}

// A database whose records fall out of step, or that ends inside a record,
// is incomplete: converting it would write a short or garbled catalogue. The
// run fails at the first record whose line end is not where the record
// length puts it, counted from 1, and changes nothing. Records after a -n
// limit are not read, so not judged.
TEST(ConversionRun, RecordsOutOfStepFailAtTheirNumber) {
    std::vector<std::string> records;
    for (int i = 1; i <= 4; ++i) {
        std::string number = std::to_string(i);
        records.push_back(make_record({{6 - number.size(), number}, {7, "Asteroid " + number}}));
    }
    const auto lf = [&](std::size_t count) {
        std::string database;
        for (std::size_t i = 0; i < count; ++i) database += records[i] + "\n";
        return database;
    };
    const std::string crlf = testing::to_crlf(lf(4));
    const std::size_t in_record_2 = 268 + 100;
    const std::string lost = lf(4).substr(0, in_record_2) + lf(4).substr(in_record_2 + 1);
    const std::string gained = lf(4).substr(0, in_record_2) + "x" + lf(4).substr(in_record_2);
    const struct {
        const char* what;
        std::string database;
        std::vector<std::string> args;
        int record;  // the one named; 0: the run succeeds with the limit's records
    } cases[] = {
        {"cut inside record 3 (LF)", lf(2) + records[2].substr(0, 123), {}, 3},
        {"cut inside record 3 (CR LF)", crlf.substr(0, 2 * 269 + 123), {}, 3},
        {"cut 265 bytes into record 3", lf(2) + records[2].substr(0, 265), {}, 3},
        {"cut 266 bytes into record 3", lf(2) + records[2].substr(0, 266), {}, 3},
        {"a byte lost in record 2", lost, {}, 2},
        {"a byte gained in record 2", gained, {}, 2},
        {"LF records, then CR LF ones", lf(2) + crlf.substr(2 * 269), {}, 3},
        {"CR LF records, then LF ones", crlf.substr(0, 2 * 269) + lf(4).substr(2 * 268), {}, 3},
        {"CR LF, a lone CR ending record 2", crlf.substr(0, 269 + 268) + crlf.substr(2 * 269),
         {}, 2},
        {"an empty line between records", lf(2) + "\n" + lf(4).substr(2 * 268), {}, 3},
        {"text after filler", lf(4) + "\n\n\x1A" + "x", {}, 5},
        {"blanks before a Ctrl-Z", lf(4) + "\n  \x1A", {}, 5},
        {"a record of filler, then text", lf(4) + std::string(268, '\n') + "x\n", {}, 6},
        {"damage in record 2 under -n 2", lost, {"-n", "2"}, 2},
        {"damage after the limit is not read", lf(2) + records[2].substr(0, 123), {"-n", "2"}, 0},
        {"damage after a record of filler that the limit ends",
         lf(1) + std::string(267, ' ') + "\n" + records[2].substr(0, 123), {"-n", "2"}, 0},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", c.database);
        write_file(dir / "asteroid.cat", OLD_CATALOGUE);
        const auto run = run_elkard(dir.path(), c.args);
        const std::string notices =
            BANNER + (c.args.empty() ? DEFAULT_NOTICES
                                     : "Will process 2 asteroids\n"
                                       "Will output asteroids independent of elongation\n");
        if (c.record == 0) {
            EXPECT_EQ(run.exit_status, 0) << c.what;
            EXPECT_EQ(run.output, notices + summary(2, 2)) << c.what;
            continue;
        }
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(run.output, notices + "Input file has incorrect record length at record " +
                                  std::to_string(c.record) + ".")
            << c.what;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}))
            << c.what;
    }
}

// A database copied from a Windows system or a FAT medium may be named in
// capitals; it is read when there is no "elkard.dat". Where the file system
// ignores case (Windows), the two names are one file.
TEST(ConversionRun, DatabaseNamedInCapitals) {
    const std::string one = make_record({{0, "     1"}, {7, "Capitals"}}) + "\n";
    const std::string two = one + make_record({{0, "     2"}, {7, "Lower case"}}) + "\n";
    ScratchDir dir;
    write_file(dir / "ELKARD.DAT", one);
    auto run = run_elkard(dir.path(), {});
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + summary(1, 1));
    EXPECT_EQ(read_file(dir / "asteroid.cat").substr(0, 16), "      1)Capitals");

    if (fs::exists(dir / "elkard.dat")) return;  // names ignore case here
    write_file(dir / "elkard.dat", two);
    run = run_elkard(dir.path(), {});
    EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + summary(2, 2)) << "elkard.dat comes first";

    // A name that exists but cannot be opened is not passed over for the
    // other: it is reported.
    fs::remove(dir / "elkard.dat");
    fs::create_symlink("nowhere", dir / "elkard.dat");
    run = run_elkard(dir.path(), {});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + "Unable to open ELKARD.DAT.");
}

// Every failure prints one message, exits with 1, leaves an earlier catalogue
// exactly as it was and leaves no temporary file behind.
TEST(ConversionRun, DamagedDatabasesFailAndDestroyNothing) {
    const std::string record = make_record({{0, "     1"}});
    const struct {
        const char* what;
        std::string database;  // "DIR": a directory named elkard.dat
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"empty file", "", {}, "Input file has incorrect record length."},
        {"265 bytes", record.substr(0, 265), {}, "Input file has incorrect record length."},
        {"266 bytes: the record one character short", record.substr(0, 266), {},
         "Input file has incorrect record length."},
        {"nothing but filler", std::string(2 * 268, '\n') + "  \r\n\x1A", {},
         "Input file has incorrect record length."},
        {"a first record that text follows after a Ctrl-Z", record + "\x1A" + record + "\n", {},
         "Input file has incorrect record length."},
        {"268 bytes, no line end", record + "X", {}, "Input file has incorrect record length."},
        {"CR followed by other text", record + "\rX" + record, {},
         "Input file has incorrect record length."},
        {"first line one byte short", record.substr(1) + "\n" + record + "\n", {},
         "Input file has incorrect record length."},
        {"record length is checked even with -n 0", record + "X\n", {"-n", "0"},
         "Input file has incorrect record length."},
        {"directory in place of the file", "DIR", {}, "Unable to read ELKARD.DAT."},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        if (c.database == "DIR") {
            fs::create_directory(dir / "elkard.dat");
        } else {
            write_file(dir / "elkard.dat", c.database);
        }
        write_file(dir / "asteroid.cat", OLD_CATALOGUE);
        const auto run = run_elkard(dir.path(), c.args);
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_TRUE(run.output.ends_with("asteroids independent of elongation\n" + c.message))
            << c.what << ": " << run.output;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}))
            << c.what;
    }
}

TEST(ConversionRun, MissingDatabaseCreatesNoCatalogue) {
    ScratchDir dir;
    const auto run = run_elkard(dir.path(), {"-e", "10"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, BANNER +
                              "Will process all asteroids\n"
                              "Will only output asteroids with elongation greater than "
                              "10.000000  degrees\n"
                              "Unable to open ELKARD.DAT.");
    EXPECT_TRUE(dir.entries().empty());
}

TEST(ConversionRun, OptionErrorsTouchNoFile) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    write_file(dir / "asteroid.cat", OLD_CATALOGUE);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-x"}, {"-n", "-1"}, {"-e", "181"}}) {
        const auto run = run_elkard(dir.path(), args);
        EXPECT_EQ(run.exit_status, 1) << args[0];
        EXPECT_EQ(run.output.find("Will process"), std::string::npos) << args[0];
    }
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

// Each successful run puts its catalogue in place of the one before.
TEST(ConversionRun, EveryRunReplacesTheCatalogue) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    write_file(dir / "asteroid.cat", OLD_CATALOGUE);
    for (const char* limit : {"3", "1", "2"}) {
        const auto run = run_elkard(dir.path(), {"-n", limit});
        EXPECT_EQ(run.exit_status, 0) << limit << ": " << run.output;
        EXPECT_EQ(read_file(dir / "asteroid.cat").size(),
                  static_cast<std::size_t>(std::stoi(limit)) * LINE_WITH_END_LENGTH)
            << limit;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
    }
}

// The database is read as bytes: a Ctrl-Z (0x1A), the end-of-file mark of
// old text files, and a stray LF or CR inside a record do not end the
// database or a record. In the catalogue they are blanks, so every line is
// 135 characters and CR LF, and no reader stops at a byte inside one.
TEST(ConversionRun, LineAndFileEndBytesInsideRecords) {
    const std::string first = make_record({{0, "     1"}, {7, "Ctrl\x1AZ"}, {200, "\x1A"}});
    const std::string second = make_record({{0, "     2"}, {7, "Line\nFeed"}, {46, "\r"}});
    const std::string third = make_record({{0, "     3"}, {7, "Third"}});
    for (const bool crlf : {false, true}) {
        const std::string end = crlf ? "\r\n" : "\n";
        ScratchDir dir;
        write_file(dir / "elkard.dat", first + end + second + end + third + end);
        const auto run = run_elkard(dir.path(), {});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + summary(3, 3)) << crlf;
        const std::string catalogue = read_file(dir / "asteroid.cat");
        ASSERT_EQ(catalogue.size(), 3 * LINE_WITH_END_LENGTH) << crlf;
        EXPECT_EQ(catalogue.find_first_of("\x1A"s + '\0'), std::string::npos) << crlf;
        const auto lines = lines_of(catalogue);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find_first_of("\r\n"), LINE_LENGTH) << crlf;
        }
        EXPECT_EQ(lines[0].substr(0, 14), "      1)Ctrl Z") << crlf;
        EXPECT_EQ(lines[1].substr(0, 17), "      2)Line Feed") << crlf;
        EXPECT_EQ(lines[1].substr(124, 5), "     ") << crlf;
        EXPECT_EQ(lines[2].substr(0, 13), "      3)Third") << crlf;
    }
}

// A directory named "asteroid.cat": the whole catalogue is written, but it
// cannot be put in place. The directory and what it holds stay as they were.
TEST(ConversionRun, CatalogueNameTakenByADirectory) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    fs::create_directory(dir / "asteroid.cat");
    write_file(dir / "asteroid.cat" / "notes", "kept\n");

    const auto run = run_elkard(dir.path(), {});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, BANNER + DEFAULT_NOTICES + "Unable to write asteroid.cat");
    EXPECT_TRUE(fs::is_directory(dir / "asteroid.cat"));
    EXPECT_EQ(read_file(dir / "asteroid.cat" / "notes"), "kept\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

}  // namespace
}  // namespace elkard
