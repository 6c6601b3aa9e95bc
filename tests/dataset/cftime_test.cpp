// CF times: units "<unit> since <date>" in every CF calendar, turned into
// dates that are known exactly, and the texts and values that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "dataset/cftime.h"
#include "geometry/error.h"

namespace {

struct TDateRow {
    const char* Name;
    const char* Units;
    const char* Calendar;
    double Value;
    const char* Expected;
};

void PrintTo(const TDateRow& row, std::ostream* out) { *out << row.Name; }

class CFTimeDateTest : public ::testing::TestWithParam<TDateRow> {};

TEST_P(CFTimeDateTest, GivesTheDate) {
    const TDateRow& row = GetParam();
    EXPECT_EQ(FormatDate(DateOf(ParseTimeUnits(row.Units, row.Calendar), row.Value)), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, CFTimeDateTest,
    ::testing::Values(
        TDateRow{"ReferenceItself", "days since 1950-01-01 00:00:00", "standard", 0, "1950-01-01T00:00:00"},
        TDateRow{"HoursSince1950", "hours since 1950-01-01", "gregorian", 643596, "2023-06-03T12:00:00"},
        TDateRow{"ShortReference", "hours since 1900-1-1", "", 1000000, "2014-01-29T16:00:00"},
        TDateRow{"UnixSeconds", "seconds since 1970-01-01T00:00:00Z", "proleptic_gregorian", 1e9,
                 "2001-09-09T01:46:40"},
        TDateRow{"Minutes", "minutes since 2000-01-01 12:00", "standard", 90, "2000-01-01T13:30:00"},
        TDateRow{"Milliseconds", "milliseconds since 2000-01-01", "standard", 1500, "2000-01-01T00:00:01.5"},
        TDateRow{"FractionalDay", "days since 2000-01-01", "standard", 0.25, "2000-01-01T06:00:00"},
        TDateRow{"FractionalSecond", "seconds since 2000-01-01", "standard", 0.125, "2000-01-01T00:00:00.125"},
        TDateRow{"NegativeDay", "days since 2000-01-01", "standard", -1, "1999-12-31T00:00:00"},
        TDateRow{"NegativeHalfHour", "hours since 2000-01-01", "standard", -0.5, "1999-12-31T23:30:00"},
        TDateRow{"Weeks", "weeks since 2000-01-01", "standard", 2, "2000-01-15T00:00:00"},
        TDateRow{"ZoneOffset", "hours since 2000-01-01 00:00:00 +01:00", "standard", 0, "1999-12-31T23:00:00"},
        TDateRow{"ZoneUtc", "hours since 2000-01-01 06:00:00 UTC", "standard", 1, "2000-01-01T07:00:00"},
        TDateRow{"GregorianLeapDay", "days since 2000-02-28", "proleptic_gregorian", 1, "2000-02-29T00:00:00"},
        TDateRow{"GregorianAfterLeapDay", "days since 2000-02-28", "proleptic_gregorian", 2, "2000-03-01T00:00:00"},
        TDateRow{"GregorianCentury", "days since 1900-02-28", "standard", 1, "1900-03-01T00:00:00"},
        TDateRow{"JulianCentury", "days since 1900-02-28", "julian", 1, "1900-02-29T00:00:00"},
        TDateRow{"NoLeap", "days since 2000-02-28", "noleap", 1, "2000-03-01T00:00:00"},
        TDateRow{"NoLeapYear", "days since 2000-03-01", "365_day", 365, "2001-03-01T00:00:00"},
        TDateRow{"NoLeapBack", "days since 0001-01-01", "noleap", -1, "0000-12-31T00:00:00"},
        TDateRow{"AllLeap", "days since 2001-02-28", "all_leap", 1, "2001-02-29T00:00:00"},
        TDateRow{"AllLeapYear", "days since 2001-01-01", "366_day", 366, "2002-01-01T00:00:00"},
        TDateRow{"Day360Month", "days since 2000-01-01", "360_day", 30, "2000-02-01T00:00:00"},
        TDateRow{"Day360Thirtieth", "days since 2000-01-01", "360_day", 59, "2000-02-30T00:00:00"},
        TDateRow{"Day360Year", "hours since 2000-02-30", "360_day", 24 * 301, "2001-01-01T00:00:00"},
        TDateRow{"Day360Months", "months since 1960-01-01", "360_day", 14.5, "1961-03-16T00:00:00"},
        TDateRow{"Day360Years", "years since 1960-01-01", "360_day", 2, "1962-01-01T00:00:00"},
        TDateRow{"AcrossTheSwitch", "days since 1582-10-04", "standard", 1, "1582-10-15T00:00:00"},
        TDateRow{"BackAcrossTheSwitch", "days since 1582-10-15", "gregorian", -1, "1582-10-04T00:00:00"},
        TDateRow{"JulianBeforeTheSwitch", "days since 1500-02-28", "standard", 1, "1500-02-29T00:00:00"},
        TDateRow{"ProlepticNoSwitch", "days since 1582-10-04", "proleptic_gregorian", 1, "1582-10-05T00:00:00"},
        TDateRow{"JulianDayNumber", "days since -4712-01-01 12:00:00", "standard", 2451545,
                 "2000-01-01T12:00:00"},
        TDateRow{"YearZero", "days since 0001-01-01", "proleptic_gregorian", -366, "0000-01-01T00:00:00"},
        TDateRow{"NegativeYear", "days since 0000-01-01", "julian", -365, "-0001-01-01T00:00:00"},
        TDateRow{"CalendarInCapitals", "Days since 2000-01-01", "NOLEAP", 59, "2000-03-01T00:00:00"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRefusalRow {
    const char* Name;
    const char* Units;
    const char* Calendar;
    std::string Message;
};

std::string NotCFUnits(const std::string& units) {
    return "the time units \"" + units + "\" are not \"<unit> since <date>\", as in \"days since 1950-01-01 00:00:00\"";
}

std::string NoSuchDate(const std::string& units) {
    return "the reference date of the time units \"" + units + "\" does not exist in the calendar";
}

void PrintTo(const TRefusalRow& row, std::ostream* out) { *out << row.Name; }

class CFTimeRefusalTest : public ::testing::TestWithParam<TRefusalRow> {};

TEST_P(CFTimeRefusalTest, SaysWhy) {
    const TRefusalRow& row = GetParam();
    try {
        ParseTimeUnits(row.Units, row.Calendar);
        FAIL() << "accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(error.what(), row.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CFTimeRefusalTest,
    ::testing::Values(
        TRefusalRow{"UnknownCalendar", "days since 2000-01-01", "mars",
                    "unknown calendar \"mars\": the CF calendars are standard (gregorian), "
                    "proleptic_gregorian, julian, noleap (365_day), all_leap (366_day) and 360_day"},
        TRefusalRow{"NoSince", "hours after 2000-01-01", "standard",
                    NotCFUnits("hours after 2000-01-01")},
        TRefusalRow{"UnknownUnit", "fortnights since 2000-01-01", "standard",
                    NotCFUnits("fortnights since 2000-01-01")},
        TRefusalRow{"NoDate", "days since yesterday", "standard",
                    NotCFUnits("days since yesterday")},
        TRefusalRow{"BadHour", "days since 2000-01-01 25:00", "standard",
                    NotCFUnits("days since 2000-01-01 25:00")},
        TRefusalRow{"HourBeyondAnInt", "days since 2000-01-01 4294967297:00", "standard",
                    NotCFUnits("days since 2000-01-01 4294967297:00")},
        TRefusalRow{"YearTooFar", "days since 999999999-01-01", "standard",
                    NotCFUnits("days since 999999999-01-01")},
        TRefusalRow{"MonthThirteen", "days since 2000-13-01", "standard",
                    NotCFUnits("days since 2000-13-01")},
        TRefusalRow{"Months", "months since 2000-01-01", "standard",
                    "the time unit \"months\" has no fixed length in this calendar; times need seconds, "
                    "minutes, hours or days since a date, or the 360_day calendar"},
        TRefusalRow{"NoLeapDay", "days since 2000-02-29", "noleap",
                    NoSuchDate("days since 2000-02-29")},
        TRefusalRow{"Day360ThirtyFirst", "days since 2000-01-31", "360_day",
                    NoSuchDate("days since 2000-01-31")},
        TRefusalRow{"SkippedBySwitch", "days since 1582-10-10", "standard",
                    NoSuchDate("days since 1582-10-10")},
        TRefusalRow{"GregorianNoLeap", "days since 1900-02-29", "gregorian",
                    NoSuchDate("days since 1900-02-29")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CFTime, DaysSkippedBySwitchExistInTheOtherCalendars) {
    EXPECT_EQ(FormatDate(DateOf(ParseTimeUnits("days since 1582-10-10", "julian"), 0)), "1582-10-10T00:00:00");
    EXPECT_EQ(FormatDate(DateOf(ParseTimeUnits("days since 1582-10-10", "proleptic_gregorian"), 0)),
              "1582-10-10T00:00:00");
}

TEST(CFTime, DatesWrittenAsText) {
    const auto text = [](const std::string& written) {
        const std::optional<TCFDate> date = ParseDateText(written);
        return date ? FormatDate(*date) : std::string("none");
    };
    EXPECT_EQ(text("2020-01-01_01:00:00"), "2020-01-01T01:00:00");
    EXPECT_EQ(text("2020-01-01T01:30:00Z"), "2020-01-01T01:30:00");
    EXPECT_EQ(text("2020-03-01 06:00"), "2020-03-01T06:00:00");
    EXPECT_EQ(text("2021-02-29_00:00:00"), "none");
    EXPECT_EQ(text("forecast hour 3"), "none");
    EXPECT_EQ(text(""), "none");
}

TEST(CFTime, ValuesWithoutADateAreRefused) {
    const TTimeUnits units = ParseTimeUnits("days since 2000-01-01", "standard");
    EXPECT_THROW(DateOf(units, std::numeric_limits<double>::quiet_NaN()), EQuorvelError);
    EXPECT_THROW(DateOf(units, std::numeric_limits<double>::infinity()), EQuorvelError);
    EXPECT_THROW(DateOf(units, 1e12), EQuorvelError);
}

TEST(CFTime, CalendarsAreNamedAsCFNamesThem) {
    for (const char* name : {"standard", "proleptic_gregorian", "julian", "noleap", "all_leap", "360_day"})
        EXPECT_EQ(CalendarName(ParseCalendar(name)), name);
    EXPECT_EQ(CalendarName(ParseCalendar("gregorian")), "standard");
    EXPECT_EQ(CalendarName(ParseCalendar("365_day")), "noleap");
    EXPECT_EQ(CalendarName(ParseCalendar("366_day")), "all_leap");
}

TEST(CFTime, UnitOfTheUnitsAsWritten) {
    EXPECT_EQ(UnitOfTimeUnits("hours since 1950-01-01"), "hours");
    EXPECT_EQ(UnitOfTimeUnits(" Days since 2000-01-01"), "Days");
    EXPECT_EQ(UnitOfTimeUnits(" since 2000-01-01"), "");
    EXPECT_EQ(UnitOfTimeUnits("m s-1"), "");
}

TEST(CFTime, SecondsBetweenDatesCountTheCalendarsDays) {
    const TCFDate before{2000, 2, 28, 12, 0, 0, 0};
    const TCFDate after{2000, 3, 1, 12, 0, 0, 500};
    EXPECT_EQ(SecondsBetween(TCalendar::Standard, before, after), 2 * 86400 + 0.5);
    EXPECT_EQ(SecondsBetween(TCalendar::NoLeap, before, after), 86400 + 0.5);
    EXPECT_EQ(SecondsBetween(TCalendar::Day360, after, before), -(3 * 86400 + 0.5));
    EXPECT_EQ(SecondsBetween(TCalendar::Standard, TCFDate{1582, 10, 4}, TCFDate{1582, 10, 15}), 86400);
}

TEST(CFTime, DatesCompareInTimeOrder) {
    const TTimeUnits hours = ParseTimeUnits("hours since 2000-01-01", "noleap");
    const TTimeUnits days = ParseTimeUnits("days since 1999-12-31", "noleap");
    EXPECT_LT(DateOf(hours, 23), DateOf(days, 2));
    EXPECT_EQ(DateOf(hours, 24), DateOf(days, 2));
    EXPECT_GT(DateOf(hours, 25), DateOf(days, 2));
}

}  // namespace
