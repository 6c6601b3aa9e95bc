#pragma once
// Times of the CF conventions: a number in units "<unit> since <date>" of
// one of the CF calendars, turned into a calendar date and written as
// ISO 8601 ("2020-01-01T12:00:00").
//
// Years are numbered astronomically (year 0 is 1 BC), as ISO 8601 numbers
// them. Offsets are rounded to the nearest millisecond. The standard
// calendar is Julian before 1582-10-15 and Gregorian from then on; the ten
// days between 1582-10-04 and 1582-10-15 do not exist in it.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

enum class TCalendar { Standard, ProlepticGregorian, Julian, NoLeap, AllLeap, Day360 };

// "standard", "gregorian", "proleptic_gregorian", "julian", "noleap",
// "365_day", "all_leap", "366_day", "360_day", in any case; an empty name is
// the standard calendar. Raises EQuorvelError for any other name.
TCalendar ParseCalendar(const std::string& name);

// The calendar's CF name: "standard", "proleptic_gregorian", "julian",
// "noleap", "all_leap" or "360_day".
std::string CalendarName(TCalendar calendar);

// A date and time of day in some calendar; compared field by field.
struct TCFDate {
    int64_t Year = 0;
    int Month = 1;  // 1 to 12
    int Day = 1;    // 1 to the month's length in the calendar
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    auto operator<=>(const TCFDate&) const = default;
};

// What the units and calendar attributes of a time variable say.
struct TTimeUnits {
    double SecondsPerUnit = 1.0;
    TCFDate Reference;  // the date after "since", in universal time
    TCalendar Calendar = TCalendar::Standard;
};

// Parses "<unit> since <date>[ <time>][ <zone>]" (units: milliseconds,
// seconds, minutes, hours, days, weeks and their short forms, and in the
// 360_day calendar months and years of 30 and 360 days; the date
// "Y-M-D", the time "h[:m[:s[.f]]]", or both joined by 'T'; the zone "Z",
// "UTC" or an offset like "+01:00"). Raises EQuorvelError naming the text
// for anything else, a date that does not exist in the calendar included.
TTimeUnits ParseTimeUnits(const std::string& units, const std::string& calendar);

// The unit of "<unit> since <date>" as written ("hours"); empty for any
// other text.
std::string UnitOfTimeUnits(const std::string& units);

// The date value units after the reference. Raises EQuorvelError for a
// value that is not finite or lies beyond a hundred million years.
TCFDate DateOf(const TTimeUnits& units, double value);

// A date written as text: "Y-M-D", then a time of day after 'T', a space
// or '_' ("2020-01-01_01:00:00", as WRF writes its times), then a zone;
// nullopt for any other text or a date the calendar does not have.
std::optional<TCFDate> ParseDateText(const std::string& text, TCalendar calendar = TCalendar::Standard);

// The seconds from one date to another of the calendar (negative when the
// second comes first).
double SecondsBetween(TCalendar calendar, const TCFDate& from, const TCFDate& to);

// "YYYY-MM-DDThh:mm:ss", with ".fff" (trailing zeros dropped) when the
// date has milliseconds; a negative year is written "-0044".
std::string FormatDate(const TCFDate& date);
