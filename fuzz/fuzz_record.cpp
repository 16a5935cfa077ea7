// Any record bytes give a catalogue line of exactly 135 characters with no
// NUL, LF, CR or Ctrl-Z, laid out column by column as the catalogue wants it, and the values
// parsed from the same bytes that fill the columns.
//
// Input: the record's bytes (up to 269; a shorter input is padded with
// blanks to the 181 bytes the cut reads, a longer one is cut at 269). The
// record is handed over in a buffer of exactly its own size, so a read past
// its end is an AddressSanitizer report.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/catalogue_format.hpp"
#include "app/number_parse.hpp"
#include "fuzz/check.hpp"

namespace {

using elkard::FieldRange;
namespace rf = elkard::record_field;

std::string_view bytes_at(const std::vector<char>& record, std::size_t offset, std::size_t width) {
    return {record.data() + offset, width};
}

// The bytes a line never holds: a reader takes them for a line or file end.
constexpr std::string_view LINE_BREAKING("\0\n\r\x1A", 4);

bool line_breaking(char c) { return LINE_BREAKING.find(c) != std::string_view::npos; }

// The record's bytes of a range as the line must show them: those four as
// blanks.
bool shows(const elkard::CatalogueLine& line, std::size_t column, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char expected = line_breaking(bytes[i]) ? ' ' : bytes[i];
        if (line[column + i] != expected) return false;
    }
    return true;
}

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Where the nine kept characters of the semimajor axis start: the first of
// offsets 168 and 169 that is not a blank, else 170.
std::size_t axis_start(const std::vector<char>& record) {
    if (record[168] != ' ') return 168;
    if (record[169] != ' ') return 169;
    return 170;
}

struct Copied {
    std::size_t record_offset;
    FieldRange column;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t length =
        std::clamp(size, elkard::RECORD_BYTES_USED, elkard::MAX_RECORD_LENGTH);
    std::vector<char> record(length, ' ');
    std::memcpy(record.data(), data, std::min(size, length));

    elkard::CatalogueLine line;
    line.fill('#');  // anything the cut leaves unset shows up
    const elkard::RecordValues values = elkard::convert_record(record, line);

    FUZZ_REQUIRE(std::find_if(line.begin(), line.end(), line_breaking) == line.end());

    // Columns 0-7: the asteroid number as "%7d)".
    const int number = elkard::parse_int(bytes_at(record, rf::NUMBER.offset, rf::NUMBER.width));
    char formatted[32];
    const int formatted_length = std::snprintf(formatted, sizeof formatted, "%7d)", number);
    FUZZ_REQUIRE(formatted_length == 8);
    FUZZ_REQUIRE(std::memcmp(line.data(), formatted, 8) == 0);

    const std::size_t axis = axis_start(record);
    const Copied copied[] = {
        {rf::NAME.offset, {8, 18}},
        {rf::EPOCH_YEAR.offset, {47, 4}},
        {rf::EPOCH_MONTH.offset, {52, 2}},
        {rf::EPOCH_DAY.offset, {55, 2}},
        {rf::MEAN_ANOMALY.offset, {60, 8}},
        {axis, {69, 9}},  // semimajor axis
        {rf::ECCENTRICITY.offset, {79, 10}},
        {rf::ARG_PERIHELION.offset, {90, 10}},
        {rf::NODE.offset, {101, 10}},
        {rf::INCLINATION.offset, {113, 9}},
        {rf::ABS_MAGNITUDE.offset, {124, 5}},
        {rf::SLOPE.offset, {130, 5}},
    };
    std::vector<bool> filled(elkard::LINE_LENGTH, false);
    std::fill_n(filled.begin(), 8, true);
    for (const Copied& c : copied) {
        FUZZ_REQUIRE(shows(line, c.column.offset, bytes_at(record, c.record_offset, c.column.width)));
        std::fill_n(filled.begin() + static_cast<std::ptrdiff_t>(c.column.offset), c.column.width,
                    true);
    }
    FUZZ_REQUIRE(line[57] == '.' && line[58] == '0');
    filled[57] = filled[58] = true;
    for (std::size_t column = 0; column < elkard::LINE_LENGTH; ++column) {
        if (!filled[column]) FUZZ_REQUIRE(line[column] == ' ');
    }

    // Values: parsed from the record's bytes of each range. Where the range
    // holds none of those four bytes the line shows those bytes unchanged, and parsing the
    // line's columns gives the same value.
    const struct {
        double value;
        std::size_t record_offset;
        FieldRange column;
    } decimals[] = {
        {values.mean_anomaly, rf::MEAN_ANOMALY.offset, {60, 8}},
        {values.semimajor_axis, axis, {69, 9}},
        {values.eccentricity, rf::ECCENTRICITY.offset, {79, 10}},
        {values.arg_perihelion, rf::ARG_PERIHELION.offset, {90, 10}},
        {values.node, rf::NODE.offset, {101, 10}},
        {values.inclination, rf::INCLINATION.offset, {113, 9}},
    };
    for (const auto& d : decimals) {
        const std::string_view bytes = bytes_at(record, d.record_offset, d.column.width);
        FUZZ_REQUIRE(same_bits(d.value, elkard::parse_decimal(bytes)));
        if (bytes.find_first_of(LINE_BREAKING) == std::string_view::npos) {
            const std::string_view column(line.data() + d.column.offset, d.column.width);
            FUZZ_REQUIRE(same_bits(d.value, elkard::parse_decimal(column)));
        }
    }
    const struct {
        int value;
        std::size_t record_offset;
        FieldRange column;
    } integers[] = {
        {values.epoch_year, rf::EPOCH_YEAR.offset, {47, 4}},
        {values.epoch_month, rf::EPOCH_MONTH.offset, {52, 2}},
        {values.epoch_day, rf::EPOCH_DAY.offset, {55, 2}},
    };
    for (const auto& n : integers) {
        const std::string_view bytes = bytes_at(record, n.record_offset, n.column.width);
        FUZZ_REQUIRE(n.value == elkard::parse_int(bytes));
        if (bytes.find_first_of(LINE_BREAKING) == std::string_view::npos) {
            const std::string_view column(line.data() + n.column.offset, n.column.width);
            FUZZ_REQUIRE(n.value == elkard::parse_int(column));
        }
    }
    return 0;
}
