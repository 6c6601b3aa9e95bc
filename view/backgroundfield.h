#pragma once
// What colours the background: one of the additional fields of a timestep's
// records or the speed |v| of its velocity, and the range of its values.
// The extent of a field is its smallest and largest value; its background
// range, like the ranges of every record component, starts from 0 as well,
// so that Min <= 0 <= Max, as the three-colour blend needs it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dataset/datasource.h"
#include "dataset/vis.h"

// Background field numbers: 1 ... AdditionalFields are the additional
// fields (record component 2 + n), kSpeedField the speed.
inline constexpr int32_t kSpeedField = 0;
inline constexpr int32_t kFirstField = 1;

struct TValueRange {
    float Min = 0;
    float Max = 0;
    bool operator==(const TValueRange&) const = default;
};

// True when grid's records hold field.
bool HasBackgroundField(const TGridData& grid, int32_t field);
// The field a background colours unless told otherwise: the first
// additional field, or the speed for a data set that holds a velocity only
// (most current and wind files do).
int32_t DefaultBackgroundField(const TGridData& grid);
// Leading values of a record that field needs.
std::size_t ValuesNeededFor(int32_t field);
// field's value in record, which holds at least ValuesNeededFor(field) values.
float BackgroundValue(const float* record, int32_t field);
// The smallest and largest value of field over every record of data that
// has data: records without a velocity and values that are no finite number
// are left out. All 0 when grid does not hold the field or no record has a value.
TValueRange FieldExtent(const TGridData& grid, const TDataSet& data, int32_t field);
// FieldExtent widened to hold 0.
TValueRange BackgroundRange(const TGridData& grid, const TDataSet& data, int32_t field);
// The range that covers both.
TValueRange Widest(TValueRange a, TValueRange b);
// held widened by current, or current when nothing is held yet.
TValueRange HoldRange(const std::optional<TValueRange>& held, TValueRange current);

// A range written "MIN,MAX" (blanks around either number allowed), MIN
// below MAX, both finite floats; raises EQuorvelError with
// RangeRefusal(text) for anything else.
TValueRange RangeFromText(const std::string& text);
std::string RangeRefusal(const std::string& text);

// A number of the colour scale, readable at a glance: three significant
// digits, no exponent from 0.001 up to 100000, and a true minus sign
// ("\u221214.4", "0", "16.1").
std::string ScaleNumberText(float value);
// The caption of a field in menus and on the colour bar: "Field 2", "Speed |v|".
std::string BackgroundFieldName(int32_t field);
// Units as a scale reads them: exponents raised ("m s-1" reads "m s⁻¹",
// "m2" "m²"), Celsius as "°C"; others as written.
std::string ReadableUnits(const std::string& units);
// The colour bar's title of field from the data set's labels: its name
// and units ("Sea surface temperature (°C)", "Speed (m s⁻¹)"). Empty
// when the labels add nothing to BackgroundFieldName, as for our own files.
std::string BackgroundTitle(int32_t field, const TFieldLabels& labels);
