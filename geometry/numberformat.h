#pragma once
// How the system writes numbers into its messages and files: one formatter
// per kind of number, so that a value reads the same wherever it is named.

#include <string>
#include <string_view>

// The shortest decimal text that reads back as the same float: 1e-06, 0.1,
// 2.5e+07. Values the system stores as 32-bit floats are named this way, not
// by the digits of their double.
std::string ShortestText(float value);
// The same for a double.
std::string ShortestText(double value);

// The shortest text without exponent that reads back as the same float, or
// exactly Decimals decimals when Decimals is 0 or more.
std::string FixedText(float value, int decimals = -1);

// value with at most Digits significant digits, trailing zeros dropped, in
// exponent form only when very large or small (printf's %g).
std::string SignificantText(double value, int digits);

// A count held in a double: every digit while it is of a printable size
// (below kLargestCountInFull), else BeyondDigits significant digits.
inline constexpr double kLargestCountInFull = 1e15;
std::string CountText(double count, int beyondDigits = 6);

// A number of a pointer readout: rounded to five significant digits, then
// written with two decimals, or in exponent form (1.2346E+05) once more than
// five digits stand before the point; decimalPoint stands for the point.
std::string ReadoutText(float value, std::string_view decimalPoint = ".");
