/*
 * Converts dates between calendar parts and day-number doubles, and formats such doubles as text,
 * against fixed expected values. One table of cases drives both directions, and separate tests
 * cover refused parts and the shown texts. The tests share no state, so they can run in any order.
 */
#include "db/db_values.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

struct DateCase {
  const char* name;
  zdb::TDateParts parts;
  double serial;  // the platform's day count from 1899-12-30, the time as the fraction
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DateSerial : public testing::TestWithParam<DateCase> {};

TEST_P(DateSerial, EncodesAndDecodesBothWays) {
  const DateCase& c = GetParam();
  double value = 0;
  ASSERT_TRUE(zdb::TryEncodeDateTime(c.parts, value));
  EXPECT_DOUBLE_EQ(value, c.serial);
  // Decodes the expected serial and not the value just encoded, so a matching error in both
  // directions can't cancel out.
  const zdb::TDateParts back = zdb::DecodeDateTime(c.serial);
  EXPECT_EQ(back.Year, c.parts.Year);
  EXPECT_EQ(back.Month, c.parts.Month);
  EXPECT_EQ(back.Day, c.parts.Day);
  EXPECT_EQ(back.Hour, c.parts.Hour);
  EXPECT_EQ(back.Minute, c.parts.Minute);
}

INSTANTIATE_TEST_SUITE_P(Calendar, DateSerial,
                         testing::Values(DateCase{"DayZero", {1899, 12, 30}, 0},
                                         DateCase{"FirstOf1900", {1900, 1, 1}, 2},
                                         DateCase{"LeapDayOf2000", {2000, 2, 29}, 36585},
                                         DateCase{"DayAfterALeapDay", {2024, 3, 1}, 45352},
                                         DateCase{"FirstDay", {1, 1, 1}, -693593},
                                         DateCase{"LastDay", {9999, 12, 31}, 2958465},
                                         // Before day 0 the time is a positive fraction of a negative day.
                                         DateCase{"TimeBeforeDayZero", {1899, 12, 29, 6, 0}, -1.25},
                                         DateCase{"NoonAfterDayZero", {1899, 12, 31, 12, 0}, 1.5}),
                         [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

TEST(DateSerial, PartsThatNameNoDateAreRefused) {
  double value = 0;
  // 1900 is divisible by 100 but not by 400, so it has no February 29, unlike 2000 in the table
  // above. Years 0 and 10000 lie just outside the accepted 1 to 9999, and hour 24 is not taken as
  // the next midnight.
  for (const zdb::TDateParts& parts : {zdb::TDateParts{1900, 2, 29}, zdb::TDateParts{2023, 2, 29},
                                       zdb::TDateParts{2000, 13, 1}, zdb::TDateParts{2000, 4, 31},
                                       zdb::TDateParts{0, 1, 1}, zdb::TDateParts{10000, 1, 1},
                                       zdb::TDateParts{2000, 1, 1, 24, 0}})
    EXPECT_FALSE(zdb::TryEncodeDateTime(parts, value)) << parts.Year << "-" << parts.Month << "-" << parts.Day;
}

// The texts a date and time field shows: the date alone at midnight, milliseconds only
// when there are some, four-digit years padded.
TEST(DateSerial, FormatsAsTheFieldsShowThem) {
  struct Case {
    double serial;
    const char *date, *time, *dateTime;
  };
  // The serial with 7 ms is not exact in a double, so the formatter must round to the nearest
  // millisecond; cutting off could show .006. Dividing by 86400.0 keeps the last case in floating
  // point, where integer division would give 0.
  for (const Case& c :
       {Case{0, "1899-12-30", "00:00:00", "1899-12-30"}, Case{-693593, "0001-01-01", "00:00:00", "0001-01-01"},
        Case{2958465.5, "9999-12-31", "12:00:00", "9999-12-31 12:00:00"},
        Case{45352.25 + 1.0 / 86400000 * 7, "2024-03-01", "06:00:00.007", "2024-03-01 06:00:00.007"},
        Case{36585 + (23 * 3600 + 59 * 60 + 59) / 86400.0, "2000-02-29", "23:59:59", "2000-02-29 23:59:59"}}) {
    EXPECT_EQ(zdb::FormatDate(c.serial), c.date) << c.serial;
    EXPECT_EQ(zdb::FormatTime(c.serial), c.time) << c.serial;
    EXPECT_EQ(zdb::FormatDateTime(c.serial), c.dateTime) << c.serial;
  }
}

}  // namespace
