#pragma once
// Checked floating-point operations and the one rounding rule of the system.
//
// Values are stored as 32-bit floats and computed in double. Division by zero,
// 0/0 and overflow are never allowed to leave an infinity or a NaN behind:
// where they can occur, the operation raises EQuorvelError instead.

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/error.h"

inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

// Rounds a double to the nearest 32-bit float, raising on overflow.
inline float StoreFloat(double value, const char* context) {
    const float stored = static_cast<float>(value);
    if (std::isinf(stored) && !std::isinf(value))
        throw EQuorvelError(std::string(kOverflowMessage) + " " + context);
    if (std::isnan(stored))
        throw EQuorvelError(std::string(kInvalidOperationMessage) + " " + context);
    return stored;
}

// numerator / denominator rounded to float; 0/0 is an invalid operation,
// x/0 a division by zero, a quotient beyond float range an overflow.
inline float DivideChecked(double numerator, double denominator, const char* context) {
    if (denominator == 0.0) {
        if (numerator == 0.0 || std::isnan(numerator))
            throw EQuorvelError(std::string(kInvalidOperationMessage) + " " + context);
        throw EQuorvelError(std::string(kDivisionByZeroMessage) + " " + context);
    }
    return StoreFloat(numerator / denominator, context);
}

// Round to the nearest integer, ties to even, saturating at the 32-bit range
// so that a pixel position far outside any bitmap stays a harmless number.
inline int32_t RoundToInt(double value) {
    constexpr double kLowest = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded <= kLowest) return std::numeric_limits<int32_t>::min();
    if (rounded >= kHighest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// Truncation toward zero with the same saturation.
inline int32_t TruncToInt(double value) {
    return RoundToInt(std::trunc(value));
}

// Sign of a - b for two floats: -1, 0 or +1, 0 exactly when a == b.
inline int32_t SignOfDifference(float a, float b) {
    return (a > b) - (a < b);
}
