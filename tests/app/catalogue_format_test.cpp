// The cut from database record to catalogue line, checked column by column
// against lines written out by hand; its values against the general number
// parsers on random field text.
#include "app/catalogue_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "app/number_parse.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

using testing::make_record;
using namespace std::string_literals;

std::string line_text(const CatalogueLine& line) { return {line.begin(), line.end()}; }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ConvertRecord, HandBuiltRecordColumnByColumn) {
    const std::string record = make_record({
        {0, "  1234"},
        {7, "Testoid"},
        {42, " 8.50"},
        {48, " 0.15"},
        {106, "20240315"},
        {115, "123.456789"},   // only the first 8 characters are kept
        {126, " 98.765432"},
        {137, "210.123456"},
        {148, " 12.34567"},
        {158, "0.12345678"},
        {168, "   2.76661904"},
    });
    CatalogueLine line;
    const RecordValues values = convert_record(record, line);

    const std::string expected = "   1234)"            // 0-7    number
                                 "Testoid           "  // 8-25   name
                                 + blanks(21) +        // 26-46
                                 "2024 03 15.0"        // 47-58  epoch
                                 " 123.4567"           // 59-67  mean anomaly
                                 "  2.766619"          // 68-77  semimajor axis
                                 " 0.12345678"         // 78-88  eccentricity
                                 "  98.765432"         // 89-99  argument of perihelion
                                 " 210.123456"         // 100-110 node
                                 "   12.34567"         // 111-121 inclination
                                 "   8.50"             // 122-128 H
                                 "  0.15";             // 129-134 G
    ASSERT_EQ(expected.size(), LINE_LENGTH);
    EXPECT_EQ(line_text(line), expected);

    EXPECT_EQ(values.epoch_year, 2024);
    EXPECT_EQ(values.epoch_month, 3);
    EXPECT_EQ(values.epoch_day, 15);
    EXPECT_EQ(values.mean_anomaly, 123.4567);
    EXPECT_EQ(values.semimajor_axis, 2.766619);
    EXPECT_EQ(values.eccentricity, 0.12345678);
    EXPECT_EQ(values.arg_perihelion, 98.765432);
    EXPECT_EQ(values.node, 210.123456);
    EXPECT_EQ(values.inclination, 12.34567);
}

TEST(ConvertRecord, FirstRecordOfTheBundledDatabase) {
    const std::string ceres = testing::records_of(testing::sample_database()).front();
    CatalogueLine line;
    convert_record(ceres, line);
    EXPECT_EQ(line_text(line), "      1)Ceres             " + blanks(21) +
                                   "2022 08 09.0 334.3271  2.766619 0.07863576  73.531625"
                                   "  80.266436  10.586795   3.33  0.12");
}

TEST(ConvertRecord, AsteroidNumberFormatting) {
    const struct {
        const char* field;
        const char* columns;
        int value;
    } cases[] = {
        {"     1", "      1)", 1},
        {"123456", " 123456)", 123456},
        {"      ", "      0)", 0},  // unnumbered
        {"   -42", "    -42)", -42},
        {"-99999", " -99999)", -99999},
        {"+12345", "  12345)", 12345},
        {"12 34 ", "     12)", 12},
        {"abc   ", "      0)", 0},
    };
    for (const auto& c : cases) {
        CatalogueLine line;
        convert_record(make_record({{0, c.field}}), line);
        EXPECT_EQ(line_text(line).substr(0, 8), c.columns) << '"' << c.field << '"';
    }
}

TEST(ConvertRecord, SemimajorAxisKeepsItsLeadingDigits) {
    const struct {
        const char* field;  // offsets 168-180
        const char* columns;
        double value;
    } cases[] = {
        {"   2.76661904", " 2.766619", 2.766619},
        {"  46.12107331", "46.121073", 46.121073},
        {" 460.12107331", "460.12107", 460.12107},
        {"1633.39141234", "1633.3914", 1633.3914},
        {"             ", "         ", 0.0},
    };
    for (const auto& c : cases) {
        CatalogueLine line;
        const RecordValues values = convert_record(make_record({{168, c.field}}), line);
        EXPECT_EQ(line_text(line).substr(69, 9), c.columns) << '"' << c.field << '"';
        EXPECT_EQ(values.semimajor_axis, c.value) << '"' << c.field << '"';
    }
}

TEST(ConvertRecord, DistantObjectOfTheBundledDatabase) {
    // Record 201 has a semimajor axis of 125.2 AU.
    const std::string record = testing::records_of(testing::sample_database()).at(200);
    CatalogueLine line;
    const RecordValues values = convert_record(record, line);
    EXPECT_EQ(line_text(line).substr(0, 26), "  54520)(2000 PJ30)       ");
    EXPECT_EQ(line_text(line).substr(60, 18), " 12.7671 125.20892");
    EXPECT_EQ(values.semimajor_axis, 125.20892);
    EXPECT_EQ(values.mean_anomaly, 12.7671);
}

// Bytes that a reader of the catalogue would take for the end of a line or
// of the file (a damaged database) are written as blanks; the values are
// parsed from the record's bytes as they were.
TEST(ConvertRecord, LineAndFileEndBytesBecomeBlanks) {
    const struct {
        char byte;
        double mean_anomaly;  // of "12?56789" with the byte at ?
        double inclination;   // of "?  5.5" (the byte, then blanks and digits)
    } cases[] = {
        {'\0', 12.0, 0.0},    // ends a number and is not white space
        {'\x1A', 12.0, 0.0},  // likewise
        {'\n', 12.0, 5.5},    // ends a number; leading white space
        {'\r', 12.0, 5.5},
    };
    namespace rf = record_field;
    for (const auto& c : cases) {
        std::string record = make_record({{rf::NAME.offset, "Ab"},
                                          {rf::INCLINATION.offset, "   5.5"},
                                          {rf::ABS_MAGNITUDE.offset, "15.3"}});
        record[rf::NAME.offset + 2] = c.byte;  // inside the name
        record.replace(rf::MEAN_ANOMALY.offset, rf::MEAN_ANOMALY.width,
                       "12" + std::string(1, c.byte) + "56789");
        record[rf::INCLINATION.offset] = c.byte;  // before the inclination's digits
        record[rf::ABS_MAGNITUDE.offset + 4] = c.byte;  // the last column of H
        CatalogueLine line;
        const RecordValues values = convert_record(record, line);
        const std::string text = line_text(line);
        const int code = static_cast<unsigned char>(c.byte);
        EXPECT_EQ(text.find_first_of("\r\n\x1A"s + '\0'), std::string::npos) << code;
        EXPECT_EQ(text.substr(8, 4), "Ab  ") << code;
        EXPECT_EQ(text.substr(60, 8), "12 56789") << code;
        EXPECT_EQ(text.substr(113, 9), "   5.5   ") << code;
        EXPECT_EQ(text.substr(124, 5), "15.3 ") << code;
        EXPECT_EQ(values.mean_anomaly, c.mean_anomaly) << code;
        EXPECT_EQ(values.inclination, c.inclination) << code;
    }
}

TEST(ConvertRecord, EpochFieldsKeepLeadingZerosInTheLine) {
    CatalogueLine line;
    const RecordValues values = convert_record(make_record({{106, "00990102"}}), line);
    EXPECT_EQ(line_text(line).substr(47, 12), "0099 01 02.0");
    EXPECT_EQ(values.epoch_year, 99);
    EXPECT_EQ(values.epoch_month, 1);
    EXPECT_EQ(values.epoch_day, 2);
}

// Each way a field's quick reading can end: the digits after the point, up
// to eight read at once and beyond eight one by one; a point with no digit
// on one side; a number cut short inside the field; a sign; an epoch with a
// byte that is not a digit. The values are written out, and each is
// parse_decimal's or parse_int's of the same bytes, bit for bit.
TEST(ConvertRecord, FieldsOfEveryShape) {
    const struct {
        const char* eccentricity;  // ten characters
        double value;
    } decimals[] = {
        {"0.12345678", 0.12345678},  {".123456789", 0.123456789}, {"1.23456789", 1.23456789},
        {"    12345.", 12345.0},     {"         .", 0.0},          {"         0", 0.0},
        {"     .5   ", 0.5},         {"  12.34 56", 12.34},       {"  1.2.3456", 1.2},
        {"-0.0000000", -0.0},        {"  +7.25000", 7.25},        {" - 7.25000", 0.0},
        {"    1.5e-3", 0.0015},      {"  12345678", 12345678.0},  {"1234567890", 1234567890.0},
    };
    namespace rf = record_field;
    for (const auto& d : decimals) {
        CatalogueLine line;
        const RecordValues values =
            convert_record(make_record({{rf::ECCENTRICITY.offset, d.eccentricity}}), line);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values.eccentricity),
                  std::bit_cast<std::uint64_t>(d.value))
            << d.eccentricity;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values.eccentricity),
                  std::bit_cast<std::uint64_t>(parse_decimal(d.eccentricity)))
            << d.eccentricity;
    }
    const struct {
        const char* epoch;  // yyyymmdd
        int year, month, day;
    } epochs[] = {
        {"20220809", 2022, 8, 9}, {"0000 1 1", 0, 1, 1}, {"2022x809", 2022, 0, 9},
        {"-0019 -1", -1, 9, -1},  {"        ", 0, 0, 0},
    };
    for (const auto& e : epochs) {
        CatalogueLine line;
        const RecordValues values =
            convert_record(make_record({{rf::EPOCH_YEAR.offset, e.epoch}}), line);
        EXPECT_EQ(values.epoch_year, e.year) << e.epoch;
        EXPECT_EQ(values.epoch_month, e.month) << e.epoch;
        EXPECT_EQ(values.epoch_day, e.day) << e.epoch;
    }
}

// convert_record parses its fields by a quicker path than parse_int and
// parse_decimal; the values must be theirs, bit for bit, on the usual shapes
// (blanks, sign, digits, one point) and on anything else.
TEST(ConvertRecord, ValuesAreThoseOfTheNumberParsers) {
    const std::string alphabet = "0123456789 .+-eEdDx\t"s + '\0';
    const std::string digits = "0123456789";
    std::mt19937 random(3);
    const auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    std::string record = testing::records_of(testing::sample_database())[0];
    for (int trial = 0; trial < 20000; ++trial) {
        for (std::size_t offset = 106; offset < 181; ++offset) {
            // Half the records hold right-aligned numbers, half anything.
            record[offset] = trial % 2 == 0 ? pick(alphabet) : pick(digits);
        }
        if (trial % 2 == 1) {
            for (const FieldRange f : {record_field::MEAN_ANOMALY, record_field::NODE,
                                       record_field::ECCENTRICITY, record_field::EPOCH_DAY}) {
                const std::size_t lead = random() % f.width;
                for (std::size_t i = 0; i < lead; ++i) record[f.offset + i] = ' ';
                if (random() % 2) record[f.offset + lead + random() % (f.width - lead)] = '.';
                if (lead > 0 && random() % 3 == 0) record[f.offset + lead - 1] = pick("+-");
            }
        }
        CatalogueLine line;
        const RecordValues values = convert_record(record, line);
        // The line shows a NUL as a blank; parse the record's own bytes.
        const auto text = [&](FieldRange f) {
            return std::string_view(record.data() + f.offset, f.width);
        };
        namespace rf = record_field;
        ASSERT_EQ(values.epoch_year, parse_int(text(rf::EPOCH_YEAR))) << text(rf::EPOCH_YEAR);
        ASSERT_EQ(values.epoch_month, parse_int(text(rf::EPOCH_MONTH))) << text(rf::EPOCH_MONTH);
        ASSERT_EQ(values.epoch_day, parse_int(text(rf::EPOCH_DAY))) << text(rf::EPOCH_DAY);
        ASSERT_TRUE(same(values.mean_anomaly, parse_decimal(text(rf::MEAN_ANOMALY))))
            << text(rf::MEAN_ANOMALY);
        ASSERT_TRUE(same(values.eccentricity, parse_decimal(text(rf::ECCENTRICITY))))
            << text(rf::ECCENTRICITY);
        ASSERT_TRUE(same(values.arg_perihelion, parse_decimal(text(rf::ARG_PERIHELION))))
            << text(rf::ARG_PERIHELION);
        ASSERT_TRUE(same(values.node, parse_decimal(text(rf::NODE)))) << text(rf::NODE);
        ASSERT_TRUE(same(values.inclination, parse_decimal(text(rf::INCLINATION))))
            << text(rf::INCLINATION);
        const std::string_view axis(record.data() + semimajor_axis_offset(record),
                                    rf::SEMIMAJOR_AXIS.width);
        ASSERT_TRUE(same(values.semimajor_axis, parse_decimal(axis))) << axis;
    }
}

}  // namespace
}  // namespace elkard
