#include "tools/fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGyreAmplitude = 0.1;
constexpr double kGyreEpsilon = 0.25;
constexpr double kGyreOmega = 2.0 * kPi / 10.0;
constexpr double kBend = 0.03;  // grid line bending, small enough to keep x growing with i

double Fraction(int32_t index, int32_t count) {
    return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
}

// Domain of each field: [0, 2] x [0, 1] for the gyre, [-1, 1]^2 otherwise.
void Domain(TFieldKind kind, double& x0, double& width, double& y0, double& height) {
    if (kind == TFieldKind::DoubleGyre) {
        x0 = 0; width = 2; y0 = 0; height = 1;
    } else {
        x0 = -1; width = 2; y0 = -1; height = 2;
    }
}

void AppendFloat(std::string& out, float value, bool bigEndian) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    if (bigEndian) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
    out.append(bytes, 4);
}

struct TFlowSample {
    double u, v, pressure;
};

TFlowSample GyreAt(double x, double y, double time) {
    const double a = kGyreEpsilon * std::sin(kGyreOmega * time);
    const double b = 1.0 - 2.0 * a;
    const double f = a * x * x + b * x;
    const double dfdx = 2.0 * a * x + b;
    return {-kPi * kGyreAmplitude * std::sin(kPi * f) * std::cos(kPi * y),
            kPi * kGyreAmplitude * std::cos(kPi * f) * std::sin(kPi * y) * dfdx,
            std::cos(kPi * f) * std::cos(kPi * y)};
}

TFlowSample FlowAt(const TFieldOptions& options, double x, double y, int32_t step) {
    const double time = step * static_cast<double>(options.TimestepDelta);
    switch (options.Kind) {
        case TFieldKind::DoubleGyre:
            return GyreAt(x, y, time);
        case TFieldKind::Vortex:
            return {-y, x, x * x + y * y - 0.5 + 0.1 * step};
        case TFieldKind::Uniform: {
            const double angle = options.UniformAngleDegrees * kPi / 180.0;
            return {std::cos(angle), std::sin(angle), x};
        }
    }
    return {0, 0, 0};
}

}  // namespace

TVector3 FieldPoint(const TFieldOptions& options, int32_t i, int32_t j) {
    double x0, width, y0, height;
    Domain(options.Kind, x0, width, y0, height);
    const double s = Fraction(i, options.DimX);
    const double t = Fraction(j, options.DimY);
    double x = x0 + width * s;
    double y = y0 + height * t;
    if (options.Curvilinear) {
        x += kBend * width * std::sin(kPi * s) * std::sin(2.0 * kPi * t) / kPi;
        y += kBend * height * std::sin(kPi * t) * std::sin(2.0 * kPi * s) / kPi;
    }
    return {static_cast<float>(x * options.Scale), static_cast<float>(y * options.Scale), 0.0f};
}

std::vector<float> FieldRecord(const TFieldOptions& options, int32_t i, int32_t j, int32_t step) {
    const TVector3 point = FieldPoint(options, i, j);
    // The flow is evaluated in the field's own coordinates, whatever the scale.
    const double scale = options.Scale != 0.0f ? options.Scale : 1.0f;
    const TFlowSample flow = FlowAt(options, point.x / scale, point.y / scale, step);
    std::vector<float> record{static_cast<float>(flow.u), static_cast<float>(flow.v), 0.0f};
    for (int32_t field = 0; field < options.AdditionalFields; ++field) {
        // Further fields are scaled copies, enough to exercise the stride.
        record.push_back(static_cast<float>(flow.pressure * (field + 1)));
    }
    return record;
}

std::string EncodeGridHeader(const TGridHeader& header) {
    char text[kGridHeaderSize + 1];
    std::snprintf(text, sizeof text, "SN4DB %d %d %d %d %d %.9g", header.DimX, header.DimY,
                  header.DimZ, header.AdditionalFields, header.Timesteps,
                  static_cast<double>(header.TimestepDelta));
    std::string bytes(text);
    bytes.resize(kGridHeaderSize, ' ');
    return bytes;
}

std::string EncodeValues(const std::vector<float>& values, bool bigEndian) {
    std::string out;
    out.reserve(values.size() * 4);
    for (float value : values) AppendFloat(out, value, bigEndian);
    return out;
}

std::string EncodeGridFile(const TGridHeader& header, const std::vector<TVector3>& points,
                           bool bigEndian) {
    std::string out = EncodeGridHeader(header);
    for (const TVector3& point : points) {
        AppendFloat(out, point.x, bigEndian);
        AppendFloat(out, point.y, bigEndian);
        AppendFloat(out, point.z, bigEndian);
    }
    return out;
}

std::string GridFileBytes(const TFieldOptions& options) {
    const TGridHeader header{options.DimX, options.DimY, 1, options.AdditionalFields,
                             options.Timesteps, options.TimestepDelta};
    std::vector<TVector3> points;
    points.reserve(static_cast<std::size_t>(options.DimX) * options.DimY);
    for (int32_t j = 0; j < options.DimY; ++j)
        for (int32_t i = 0; i < options.DimX; ++i) {
            TVector3 point = FieldPoint(options, i, j);
            if (options.SwapXY) std::swap(point.x, point.y);
            points.push_back(point);
        }
    return EncodeGridFile(header, points, options.BigEndian);
}

std::string TimestepFileBytes(const TFieldOptions& options, int32_t step) {
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(options.DimX) * options.DimY *
                   (options.AdditionalFields + 3));
    for (int32_t j = 0; j < options.DimY; ++j)
        for (int32_t i = 0; i < options.DimX; ++i) {
            std::vector<float> record = FieldRecord(options, i, j, step);
            if (options.SwapXY) std::swap(record[0], record[1]);
            values.insert(values.end(), record.begin(), record.end());
        }
    return EncodeValues(values, options.BigEndian);
}

TFieldData LoadField(const TFieldOptions& options, int32_t step) {
    TFieldData field;
    field.Grid = ParseGrid(GridFileBytes(options), false, false, "field.gri");
    field.Data = ParseDataSet(TimestepFileBytes(options, step), field.Grid, false, false, "field.dat");
    return field;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EQuorvelError("Cannot write file \"" + path + "\"");
}

std::string WriteDataSet(const TFieldOptions& options, const std::string& base) {
    const std::string gridPath = base + ".gri";
    WriteFile(gridPath, GridFileBytes(options));
    for (int32_t step = 0; step < options.Timesteps; ++step) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%04d.dat", step);
        WriteFile(base + suffix, TimestepFileBytes(options, step));
    }
    return gridPath;
}
