// The two fixed-width formats the tool knows: the orbit database record it
// reads and the catalogue line it writes, and the cut from one to the other.
//
// Offsets and columns count from 0. Every range of a record that the tool
// looks at is named here; every other byte of a record is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace elkard {

// A range of bytes: first offset and width.
struct FieldRange {
    std::size_t offset;
    std::size_t width;

    [[nodiscard]] constexpr std::size_t end() const noexcept { return offset + width; }
};

// --- Database record ("elkard.dat") -----------------------------------------

// 267 characters of text, then LF (record length 268) or CR LF (269).
inline constexpr std::size_t RECORD_TEXT_LENGTH = 267;
inline constexpr std::size_t RECORD_LENGTH_LF = 268;
inline constexpr std::size_t RECORD_LENGTH_CRLF = 269;
inline constexpr std::size_t MAX_RECORD_LENGTH = RECORD_LENGTH_CRLF;

namespace record_field {
inline constexpr FieldRange NUMBER{0, 6};            // blank when unnumbered
inline constexpr FieldRange NAME{7, 18};             // name or designation
inline constexpr FieldRange ABS_MAGNITUDE{42, 5};    // H
inline constexpr FieldRange SLOPE{48, 5};            // G
inline constexpr FieldRange EPOCH_YEAR{106, 4};      // epoch of osculation
inline constexpr FieldRange EPOCH_MONTH{110, 2};
inline constexpr FieldRange EPOCH_DAY{112, 2};
inline constexpr FieldRange MEAN_ANOMALY{115, 8};    // degrees; first 8 chars of the field
inline constexpr FieldRange ARG_PERIHELION{126, 10}; // degrees
inline constexpr FieldRange NODE{137, 10};           // degrees, ascending node
inline constexpr FieldRange INCLINATION{148, 9};     // degrees
inline constexpr FieldRange ECCENTRICITY{158, 10};
// The semimajor axis (AU) fills a 13-character field at 168-180; 9 characters
// of it are kept. They start at offset 170 unless the value has three or four
// integer digits, in which case they start at its first digit (168 or 169) so
// that no leading digit is lost.
inline constexpr FieldRange SEMIMAJOR_AXIS_FIELD{168, 13};
inline constexpr FieldRange SEMIMAJOR_AXIS{170, 9};
}  // namespace record_field

// The highest offset any field reaches: bytes from here on never matter.
inline constexpr std::size_t RECORD_BYTES_USED = record_field::SEMIMAJOR_AXIS_FIELD.end();

// --- Catalogue line ("asteroid.cat") -----------------------------------------

// 135 characters, blank where nothing is filled in, then CR LF.
inline constexpr std::size_t LINE_LENGTH = 135;
inline constexpr char LINE_END[] = "\r\n";
inline constexpr std::size_t LINE_END_LENGTH = sizeof LINE_END - 1;
inline constexpr std::size_t LINE_WITH_END_LENGTH = LINE_LENGTH + LINE_END_LENGTH;

namespace line_column {
inline constexpr FieldRange NUMBER{0, 8};            // "%7d)"
inline constexpr FieldRange NAME{8, 18};
inline constexpr FieldRange EPOCH_YEAR{47, 4};
inline constexpr FieldRange EPOCH_MONTH{52, 2};
inline constexpr FieldRange EPOCH_DAY{55, 2};
inline constexpr FieldRange EPOCH_DAY_FRACTION{57, 2};  // always ".0"
inline constexpr FieldRange MEAN_ANOMALY{60, 8};
inline constexpr FieldRange SEMIMAJOR_AXIS{69, 9};
inline constexpr FieldRange ECCENTRICITY{79, 10};
inline constexpr FieldRange ARG_PERIHELION{90, 10};
inline constexpr FieldRange NODE{101, 10};
inline constexpr FieldRange INCLINATION{113, 9};
inline constexpr FieldRange ABS_MAGNITUDE{124, 5};
inline constexpr FieldRange SLOPE{130, 5};
}  // namespace line_column

inline constexpr char EPOCH_DAY_FRACTION_TEXT[] = ".0";

// The values of one record that the elongation filter needs.
struct RecordValues {
    int epoch_year = 0;
    int epoch_month = 0;
    int epoch_day = 0;
    double mean_anomaly = 0.0;    // degrees
    double semimajor_axis = 0.0;  // AU
    double eccentricity = 0.0;
    double arg_perihelion = 0.0;  // degrees
    double node = 0.0;            // degrees
    double inclination = 0.0;     // degrees
};

using CatalogueLine = std::array<char, LINE_LENGTH>;

// Cuts one database record into its catalogue line and parses its orbit
// values.
//   record: the record's bytes; at least RECORD_BYTES_USED of them.
//   line:   receives the 135 characters of the catalogue line (no line end).
//   returns: the parsed values.
// Notes:
//   1. Copied bytes are taken as they stand, blanks included; nothing is
//      trimmed or validated. A NUL, LF, CR or Ctrl-Z (0x1A) byte (a damaged
//      database) is written as a blank, so a line always has its 135
//      characters and no reader sees a line or file end inside it.
//   2. Values are parsed from the record's bytes as they were, with
//      parse_int and parse_decimal; a NUL or Ctrl-Z ends a number like any
//      other character that cannot continue it.
RecordValues convert_record(std::span<const char> record, CatalogueLine& line) noexcept;

// Where the 9 kept characters of the semimajor axis start in a record
// (see SEMIMAJOR_AXIS_FIELD).
std::size_t semimajor_axis_offset(std::span<const char> record) noexcept;

}  // namespace elkard
