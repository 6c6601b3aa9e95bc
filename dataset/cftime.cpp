#include "dataset/cftime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "geometry/error.h"

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr int64_t kSecondsPerDay = 24 * kSecondsPerHour;
constexpr int64_t kMillisecondsPerDay = kSecondsPerDay * kMillisecondsPerSecond;
constexpr int kMonthsPerYear = 12;
constexpr int kDaysPerMonthOf360 = 30;
// A hundred million years of milliseconds (about 3e18) stays inside int64.
// Beyond some 285 000 years a double no longer tells single milliseconds
// apart, which no model run comes near.
constexpr double kLargestOffsetMilliseconds = 1e8 * 366.0 * kMillisecondsPerDay;
constexpr int64_t kDaysPer400GregorianYears = 146097;
constexpr int64_t kDaysPer4JulianYears = 1461;
// Reference years as far out, so that a reference and an offset together
// stay inside int64 milliseconds.
constexpr int64_t kLargestYear = 100000000;

// Floor division and its remainder, for dates before the epochs.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct TCalendarName {
    const char* Name;
    TCalendar Calendar;
};
constexpr TCalendarName kCalendarNames[] = {
    {"standard", TCalendar::Standard},   {"gregorian", TCalendar::Standard},
    {"proleptic_gregorian", TCalendar::ProlepticGregorian},
    {"julian", TCalendar::Julian},       {"noleap", TCalendar::NoLeap},
    {"365_day", TCalendar::NoLeap},      {"all_leap", TCalendar::AllLeap},
    {"366_day", TCalendar::AllLeap},     {"360_day", TCalendar::Day360},
};

// Days from 0000-03-01 of the proleptic Gregorian calendar, counting
// March-based years so that the leap day ends a year.
int64_t GregorianDayNumber(int64_t year, int month, int day) {
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    return era * kDaysPer400GregorianYears + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
}

// The date of a March-based day of year: month and day, and whether the
// year count moves on (January and February belong to the next year).
void SplitMarchDay(int64_t dayOfYear, int& month, int& day, bool& nextYear) {
    const int64_t marchMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * marchMonth + 2) / 5 + 1);
    month = static_cast<int>(marchMonth < 10 ? marchMonth + 3 : marchMonth - 9);
    nextYear = month <= 2;
}

TCFDate GregorianDate(int64_t dayNumber) {
    const int64_t era = FloorDiv(dayNumber, kDaysPer400GregorianYears);
    const int64_t dayOfEra = dayNumber - era * kDaysPer400GregorianYears;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    TCFDate date;
    bool nextYear = false;
    SplitMarchDay(dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100), date.Month, date.Day,
                  nextYear);
    date.Year = era * 400 + yearOfEra + (nextYear ? 1 : 0);
    return date;
}

// Days from 0000-03-01 of the Julian calendar, in cycles of four years.
int64_t JulianDayNumber(int64_t year, int month, int day) {
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t cycle = FloorDiv(y, 4);
    const int64_t yearOfCycle = y - cycle * 4;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    return cycle * kDaysPer4JulianYears + yearOfCycle * 365 + dayOfYear;
}

TCFDate JulianDate(int64_t dayNumber) {
    const int64_t cycle = FloorDiv(dayNumber, kDaysPer4JulianYears);
    const int64_t dayOfCycle = dayNumber - cycle * kDaysPer4JulianYears;
    const int64_t yearOfCycle = (dayOfCycle - dayOfCycle / 1460) / 365;
    TCFDate date;
    bool nextYear = false;
    SplitMarchDay(dayOfCycle - 365 * yearOfCycle, date.Month, date.Day, nextYear);
    date.Year = cycle * 4 + yearOfCycle + (nextYear ? 1 : 0);
    return date;
}

// The standard calendar counts its days on the Gregorian axis; Julian
// 1582-10-04 is followed by Gregorian 1582-10-15.
const int64_t kFirstGregorianDay = GregorianDayNumber(1582, 10, 15);
const int64_t kJulianToGregorianDays = kFirstGregorianDay - JulianDayNumber(1582, 10, 5);

bool IsJulianLeap(int64_t year) { return FloorMod(year, 4) == 0; }
bool IsGregorianLeap(int64_t year) {
    return FloorMod(year, 4) == 0 && (FloorMod(year, 100) != 0 || FloorMod(year, 400) == 0);
}

constexpr std::array<int, kMonthsPerYear> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthLength(TCalendar calendar, int64_t year, int month) {
    if (calendar == TCalendar::Day360) return kDaysPerMonthOf360;
    const int length = kMonthLengths[static_cast<std::size_t>(month - 1)];
    if (month != 2) return length;
    bool leap = false;
    switch (calendar) {
    case TCalendar::Standard: leap = year < 1582 ? IsJulianLeap(year) : IsGregorianLeap(year); break;
    case TCalendar::ProlepticGregorian: leap = IsGregorianLeap(year); break;
    case TCalendar::Julian: leap = IsJulianLeap(year); break;
    case TCalendar::AllLeap: leap = true; break;
    case TCalendar::NoLeap:
    case TCalendar::Day360: break;
    }
    return leap ? length + 1 : length;
}

// Calendars whose years all have the same length: day numbers from
// 0000-01-01.
int DaysBeforeMonth(TCalendar calendar, int month) {
    int days = 0;
    for (int m = 1; m < month; ++m) days += MonthLength(calendar, 1, m);
    return days;
}

int YearLength(TCalendar calendar) { return DaysBeforeMonth(calendar, kMonthsPerYear + 1); }

int64_t FixedYearDayNumber(TCalendar calendar, const TCFDate& date) {
    return date.Year * YearLength(calendar) + DaysBeforeMonth(calendar, date.Month) + date.Day - 1;
}

TCFDate FixedYearDate(TCalendar calendar, int64_t dayNumber) {
    TCFDate date;
    date.Year = FloorDiv(dayNumber, YearLength(calendar));
    int dayOfYear = static_cast<int>(FloorMod(dayNumber, YearLength(calendar)));
    while (dayOfYear >= MonthLength(calendar, date.Year, date.Month)) {
        dayOfYear -= MonthLength(calendar, date.Year, date.Month);
        ++date.Month;
    }
    date.Day = dayOfYear + 1;
    return date;
}

int64_t DayNumber(TCalendar calendar, const TCFDate& date) {
    switch (calendar) {
    case TCalendar::ProlepticGregorian: return GregorianDayNumber(date.Year, date.Month, date.Day);
    case TCalendar::Julian: return JulianDayNumber(date.Year, date.Month, date.Day);
    case TCalendar::Standard:
        if (date < TCFDate{1582, 10, 15}) return JulianDayNumber(date.Year, date.Month, date.Day) + kJulianToGregorianDays;
        return GregorianDayNumber(date.Year, date.Month, date.Day);
    case TCalendar::NoLeap:
    case TCalendar::AllLeap:
    case TCalendar::Day360: return FixedYearDayNumber(calendar, date);
    }
    return 0;
}

TCFDate DateOfDay(TCalendar calendar, int64_t dayNumber) {
    switch (calendar) {
    case TCalendar::ProlepticGregorian: return GregorianDate(dayNumber);
    case TCalendar::Julian: return JulianDate(dayNumber);
    case TCalendar::Standard:
        return dayNumber >= kFirstGregorianDay ? GregorianDate(dayNumber)
                                               : JulianDate(dayNumber - kJulianToGregorianDays);
    case TCalendar::NoLeap:
    case TCalendar::AllLeap:
    case TCalendar::Day360: return FixedYearDate(calendar, dayNumber);
    }
    return {};
}

int64_t MillisecondOfDay(const TCFDate& date) {
    return ((date.Hour * kSecondsPerHour + date.Minute * kSecondsPerMinute + date.Second) *
            kMillisecondsPerSecond) +
           date.Millisecond;
}

// The date and time of a millisecond count on the calendar's day axis.
TCFDate DateOfMillisecond(TCalendar calendar, int64_t millisecond) {
    TCFDate date = DateOfDay(calendar, FloorDiv(millisecond, kMillisecondsPerDay));
    int64_t rest = FloorMod(millisecond, kMillisecondsPerDay);
    date.Millisecond = static_cast<int>(rest % kMillisecondsPerSecond);
    rest /= kMillisecondsPerSecond;
    date.Second = static_cast<int>(rest % kSecondsPerMinute);
    rest /= kSecondsPerMinute;
    date.Minute = static_cast<int>(rest % 60);
    date.Hour = static_cast<int>(rest / 60);
    return date;
}

struct TUnitName {
    const char* Name;
    double Seconds;
};
constexpr TUnitName kUnitNames[] = {
    {"milliseconds", 1e-3}, {"millisecond", 1e-3}, {"msecs", 1e-3}, {"msec", 1e-3}, {"ms", 1e-3},
    {"seconds", 1},         {"second", 1},         {"secs", 1},     {"sec", 1},     {"s", 1},
    {"minutes", 60},        {"minute", 60},        {"mins", 60},    {"min", 60},
    {"hours", 3600},        {"hour", 3600},        {"hrs", 3600},   {"hr", 3600},   {"h", 3600},
    {"days", 86400},        {"day", 86400},        {"d", 86400},
    {"weeks", 604800},      {"week", 604800},
};

// Reads the text as a sequence of numbers and separators.
class TUnitsReader {
public:
    TUnitsReader(std::string_view text, const std::string& whole) : FText(text), FWhole(whole) {}

    bool AtEnd() const { return FNext >= FText.size(); }
    char Peek() const { return AtEnd() ? '\0' : FText[FNext]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++FNext;
        return true;
    }
    void SkipSpaces() {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(FText[FNext]))) ++FNext;
    }
    // A run of digits: at most kDigits of them, the count in digits.
    int64_t Digits(int& digits) {
        int64_t value = 0;
        digits = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(FText[FNext]))) {
            if (++digits > kDigits) Refuse();
            value = value * 10 + (FText[FNext++] - '0');
        }
        if (digits == 0) Refuse();
        return value;
    }
    int64_t Number() {
        int digits = 0;
        return Digits(digits);
    }
    // A number of at most largest.
    int Bounded(int64_t largest) {
        const int64_t value = Number();
        if (value > largest) Refuse();
        return static_cast<int>(value);
    }
    std::string_view Rest() const { return FText.substr(FNext); }
    [[noreturn]] void Refuse() const {
        throw EQuorvelError("the time units \"" + FWhole +
                            "\" are not \"<unit> since <date>\", as in \"days since 1950-01-01 00:00:00\"");
    }

private:
    static constexpr int kDigits = 12;
    std::string_view FText;
    std::string FWhole;
    std::size_t FNext = 0;
};

// Months and years have one length only in the 360_day calendar.
double UnitSeconds(const std::string& unit, TCalendar calendar, const TUnitsReader& reader) {
    const std::string name = Lower(unit);
    for (const TUnitName& entry : kUnitNames)
        if (name == entry.Name) return entry.Seconds;
    const bool month = name == "month" || name == "months";
    const bool year = name == "year" || name == "years" || name == "yr" || name == "yrs";
    if ((month || year) && calendar == TCalendar::Day360)
        return static_cast<double>((month ? kDaysPerMonthOf360 : kDaysPerMonthOf360 * kMonthsPerYear) * kSecondsPerDay);
    if (month || year)
        throw EQuorvelError("the time unit \"" + unit +
                            "\" has no fixed length in this calendar; times need seconds, minutes, "
                            "hours or days since a date, or the 360_day calendar");
    reader.Refuse();
}

// The zone after the time of day, as minutes east of universal time.
int64_t ZoneMinutes(TUnitsReader& reader) {
    reader.SkipSpaces();
    const std::string zone = Lower(std::string(reader.Rest()));
    if (zone.empty() || zone == "z" || zone == "utc" || zone == "gmt") return 0;
    const int64_t sign = reader.Take('+') ? 1 : reader.Take('-') ? -1 : 0;
    if (sign == 0) reader.Refuse();
    int digits = 0;
    int64_t hours = reader.Digits(digits);
    int64_t minutes = 0;
    if (digits == 4) {
        minutes = hours % 100;
        hours /= 100;
    } else if (reader.Take(':')) {
        minutes = reader.Number();
    }
    if (!reader.AtEnd() || hours > 14 || minutes > 59) reader.Refuse();
    return sign * (hours * 60 + minutes);
}

// "h[:m[:s[.f]]]" into the date; the milliseconds are rounded from the
// fraction.
void ReadTimeOfDay(TUnitsReader& reader, TCFDate& date) {
    date.Hour = reader.Bounded(23);
    if (reader.Take(':')) {
        date.Minute = reader.Bounded(59);
        if (reader.Take(':')) {
            // Leap seconds (":60") are not counted by any CF calendar.
            date.Second = reader.Bounded(59);
            if (reader.Take('.')) {
                int digits = 0;
                const double fraction = static_cast<double>(reader.Digits(digits)) / std::pow(10.0, digits);
                date.Millisecond = static_cast<int>(std::lround(fraction * kMillisecondsPerSecond));
            }
        }
    }
    // A fraction rounded up to a whole second carries into the time.
    if (date.Millisecond == kMillisecondsPerSecond) {
        date.Millisecond = 0;
        ++date.Second;
    }
}

TCFDate ReadReference(TUnitsReader& reader, TCalendar calendar, const std::string& units) {
    reader.SkipSpaces();
    const bool negative = reader.Take('-');
    TCFDate date;
    const int64_t year = reader.Number();
    if (year > kLargestYear) reader.Refuse();
    date.Year = negative ? -year : year;
    if (!reader.Take('-')) reader.Refuse();
    date.Month = reader.Bounded(kMonthsPerYear);
    if (!reader.Take('-')) reader.Refuse();
    date.Day = reader.Bounded(31);
    if (date.Month < 1 || date.Month > kMonthsPerYear || date.Day < 1 ||
        date.Day > MonthLength(calendar, date.Year, date.Month) ||
        (calendar == TCalendar::Standard && date >= TCFDate{1582, 10, 5} && date < TCFDate{1582, 10, 15}))
        throw EQuorvelError("the reference date of the time units \"" + units +
                            "\" does not exist in the calendar");
    const bool joined = reader.Take('T');
    if (!joined) reader.SkipSpaces();
    if (joined || std::isdigit(static_cast<unsigned char>(reader.Peek()))) ReadTimeOfDay(reader, date);
    const int64_t zone = ZoneMinutes(reader);
    if (zone != 0 || MillisecondOfDay(date) >= kMillisecondsPerDay) {
        const int64_t millisecond = DayNumber(calendar, date) * kMillisecondsPerDay + MillisecondOfDay(date) -
                                    zone * kSecondsPerMinute * kMillisecondsPerSecond;
        date = DateOfMillisecond(calendar, millisecond);
    }
    return date;
}

}  // namespace

std::string CalendarName(TCalendar calendar) {
    // The first name of each calendar in the table is its CF name.
    for (const TCalendarName& entry : kCalendarNames)
        if (entry.Calendar == calendar) return entry.Name;
    return "standard";
}

TCalendar ParseCalendar(const std::string& name) {
    const std::string lower = Lower(name);
    if (lower.empty()) return TCalendar::Standard;
    for (const TCalendarName& entry : kCalendarNames)
        if (lower == entry.Name) return entry.Calendar;
    throw EQuorvelError("unknown calendar \"" + name +
                        "\": the CF calendars are standard (gregorian), proleptic_gregorian, julian, "
                        "noleap (365_day), all_leap (366_day) and 360_day");
}

TTimeUnits ParseTimeUnits(const std::string& units, const std::string& calendar) {
    TTimeUnits parsed;
    parsed.Calendar = ParseCalendar(calendar);
    const std::string lower = Lower(units);
    const std::size_t since = lower.find(" since ");
    TUnitsReader reader(units, units);
    if (since == std::string::npos) reader.Refuse();
    const std::size_t first = units.find_first_not_of(" \t");
    parsed.SecondsPerUnit = UnitSeconds(units.substr(first, since - first), parsed.Calendar, reader);
    TUnitsReader dateReader(std::string_view(units).substr(since + 7), units);
    parsed.Reference = ReadReference(dateReader, parsed.Calendar, units);
    return parsed;
}

std::optional<TCFDate> ParseDateText(const std::string& text, TCalendar calendar) {
    std::string joined = text;
    const std::size_t underscore = joined.find('_');
    if (underscore != std::string::npos) joined[underscore] = 'T';
    TUnitsReader reader(joined, text);
    try {
        return ReadReference(reader, calendar, text);
    } catch (const EQuorvelError&) {
        return std::nullopt;
    }
}

std::string UnitOfTimeUnits(const std::string& units) {
    const std::size_t since = Lower(units).find(" since ");
    if (since == std::string::npos) return {};
    const std::size_t first = units.find_first_not_of(" \t");
    return first < since ? units.substr(first, since - first) : std::string();
}

TCFDate DateOf(const TTimeUnits& units, double value) {
    const double offset = value * units.SecondsPerUnit * kMillisecondsPerSecond;
    if (!std::isfinite(offset) || std::fabs(offset) > kLargestOffsetMilliseconds)
        throw EQuorvelError("the time " + std::to_string(value) +
                            " lies beyond a hundred million years from its reference date");
    const int64_t reference = DayNumber(units.Calendar, units.Reference) * kMillisecondsPerDay +
                              MillisecondOfDay(units.Reference);
    return DateOfMillisecond(units.Calendar, reference + std::llround(offset));
}

double SecondsBetween(TCalendar calendar, const TCFDate& from, const TCFDate& to) {
    const auto millisecond = [&](const TCFDate& date) {
        return DayNumber(calendar, date) * kMillisecondsPerDay + MillisecondOfDay(date);
    };
    return static_cast<double>(millisecond(to) - millisecond(from)) / kMillisecondsPerSecond;
}

std::string FormatDate(const TCFDate& date) {
    char text[64];
    const long long year = static_cast<long long>(date.Year);
    std::snprintf(text, sizeof text, "%s%04lld-%02d-%02dT%02d:%02d:%02d", year < 0 ? "-" : "",
                  year < 0 ? -year : year, date.Month, date.Day, date.Hour, date.Minute, date.Second);
    std::string formatted = text;
    if (date.Millisecond != 0) {
        std::snprintf(text, sizeof text, ".%03d", date.Millisecond);
        std::string fraction = text;
        while (fraction.back() == '0') fraction.pop_back();
        formatted += fraction;
    }
    return formatted;
}
