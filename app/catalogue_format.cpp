#include "app/catalogue_format.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "app/number_parse.hpp"

namespace elkard {
namespace {

// Each copied range keeps its width from record to line.
namespace rf = record_field;
namespace lc = line_column;
static_assert(rf::NAME.width == lc::NAME.width);
static_assert(rf::EPOCH_YEAR.width == lc::EPOCH_YEAR.width);
static_assert(rf::EPOCH_MONTH.width == lc::EPOCH_MONTH.width);
static_assert(rf::EPOCH_DAY.width == lc::EPOCH_DAY.width);
static_assert(rf::MEAN_ANOMALY.width == lc::MEAN_ANOMALY.width);
static_assert(rf::SEMIMAJOR_AXIS.width == lc::SEMIMAJOR_AXIS.width);
static_assert(rf::ECCENTRICITY.width == lc::ECCENTRICITY.width);
static_assert(rf::ARG_PERIHELION.width == lc::ARG_PERIHELION.width);
static_assert(rf::NODE.width == lc::NODE.width);
static_assert(rf::INCLINATION.width == lc::INCLINATION.width);
static_assert(rf::ABS_MAGNITUDE.width == lc::ABS_MAGNITUDE.width);
static_assert(rf::SLOPE.width == lc::SLOPE.width);
static_assert(lc::EPOCH_DAY_FRACTION.width == sizeof EPOCH_DAY_FRACTION_TEXT - 1);
static_assert(lc::SLOPE.end() == LINE_LENGTH);
static_assert(rf::SEMIMAJOR_AXIS.end() <= rf::SEMIMAJOR_AXIS_FIELD.end());
static_assert(RECORD_BYTES_USED <= MIN_RECORD_READ);

// Width of the asteroid number's digits in "%7d)".
constexpr std::size_t NUMBER_DIGITS_WIDTH = lc::NUMBER.width - 1;

std::string_view text_at(std::span<const char> record, std::size_t offset, std::size_t width) {
    return {record.data() + offset, width};
}

std::string_view field(std::span<const char> record, FieldRange range) {
    return text_at(record, range.offset, range.width);
}

void put(CatalogueLine& line, FieldRange column, std::string_view text) {
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(column.offset));
}

// Writes value as "%7d)" does; the value has at most six characters of text,
// so it always fits in seven.
void put_number(CatalogueLine& line, int value) {
    const bool negative = value < 0;
    // Widen before negating: the field can never hold INT_MIN, but the
    // arithmetic stays defined for any int.
    long long magnitude = negative ? -static_cast<long long>(value) : value;
    std::size_t pos = lc::NUMBER.offset + NUMBER_DIGITS_WIDTH;
    line[pos] = ')';
    do {
        line[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos > lc::NUMBER.offset);
    if (negative && pos > lc::NUMBER.offset) line[--pos] = '-';
}

double put_decimal(CatalogueLine& line, FieldRange column, std::string_view text) {
    put(line, column, text);
    return parse_decimal(text);
}

}  // namespace

std::size_t semimajor_axis_offset(std::span<const char> record) noexcept {
    const std::size_t field_start = rf::SEMIMAJOR_AXIS_FIELD.offset;
    for (std::size_t offset = field_start; offset < rf::SEMIMAJOR_AXIS.offset; ++offset) {
        if (record[offset] != ' ') return offset;
    }
    return rf::SEMIMAJOR_AXIS.offset;
}

RecordValues convert_record(std::span<const char> record, CatalogueLine& line) noexcept {
    assert(record.size() >= RECORD_BYTES_USED);
    line.fill(' ');
    RecordValues values;

    put_number(line, parse_int(field(record, rf::NUMBER)));
    put(line, lc::NAME, field(record, rf::NAME));

    const std::string_view year = field(record, rf::EPOCH_YEAR);
    const std::string_view month = field(record, rf::EPOCH_MONTH);
    const std::string_view day = field(record, rf::EPOCH_DAY);
    put(line, lc::EPOCH_YEAR, year);
    put(line, lc::EPOCH_MONTH, month);
    put(line, lc::EPOCH_DAY, day);
    put(line, lc::EPOCH_DAY_FRACTION, EPOCH_DAY_FRACTION_TEXT);
    values.epoch_year = parse_int(year);
    values.epoch_month = parse_int(month);
    values.epoch_day = parse_int(day);

    values.mean_anomaly = put_decimal(line, lc::MEAN_ANOMALY, field(record, rf::MEAN_ANOMALY));
    values.semimajor_axis = put_decimal(
        line, lc::SEMIMAJOR_AXIS,
        text_at(record, semimajor_axis_offset(record), rf::SEMIMAJOR_AXIS.width));
    values.eccentricity = put_decimal(line, lc::ECCENTRICITY, field(record, rf::ECCENTRICITY));
    values.arg_perihelion =
        put_decimal(line, lc::ARG_PERIHELION, field(record, rf::ARG_PERIHELION));
    values.node = put_decimal(line, lc::NODE, field(record, rf::NODE));
    values.inclination = put_decimal(line, lc::INCLINATION, field(record, rf::INCLINATION));

    put(line, lc::ABS_MAGNITUDE, field(record, rf::ABS_MAGNITUDE));
    put(line, lc::SLOPE, field(record, rf::SLOPE));

    // A damaged database may hold NUL bytes; the line keeps its width.
    if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
        std::replace(line.begin(), line.end(), '\0', ' ');
    }
    return values;
}

}  // namespace elkard
