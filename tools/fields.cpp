#include "tools/fields.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGyreAmplitude = 0.1;
constexpr double kGyreEpsilon = 0.25;
constexpr double kGyreOmega = 2.0 * kPi / 10.0;
constexpr double kBend = 0.03;  // grid line bending, small enough to keep x growing with i
// The channel's bump: a Gaussian whose crest stands at x = pi, away from
// every grid line, so the wall's slope (and the flow's v) is nowhere
// exactly zero.
constexpr double kChannelLength = 8.0;
constexpr double kBumpHeight = 0.3;
constexpr double kBumpCentre = kPi;
constexpr double kBumpWidth = 0.7;
constexpr double kChannelPulse = 0.2;  // the flow rate swings by this share over time
// The annulus starts its first column off the axes, so no velocity
// component is exactly zero at a grid point.
constexpr double kAnnulusStartAngle = 0.1;
// The C-grid's parameter range: s in [-kCGridReach, kCGridReach], t from the
// body or the cut out to kCGridReach; the nose stands kCGridNoseHeight off the cut.
constexpr double kCGridReach = 2.0;
constexpr double kCGridNoseHeight = 0.4;
// The round-off the C-grid's lower wake side is written with, relative to x.
constexpr double kCutRoundOff = 1e-7;

// The vortex street of Wake: spacing, row distance (von Karman's stable
// ratio is 0.28), drift speed, circulation and core radius of its vortices,
// in the units of a stream of speed 1.
constexpr double kWakeLength = 12.0;
constexpr double kWakeShedding = 1.5;  // x of the obstacle
constexpr double kWakeSpacing = 1.2;
constexpr double kWakeRows = 0.34;
constexpr double kWakeDrift = 0.8;
constexpr double kWakeCirculation = 1.5;
constexpr double kWakeCore = 0.15;

double Fraction(int32_t index, int32_t count) {
    return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
}

// The latitudes of the global grid run over [-kGlobalLatitude, kGlobalLatitude].
constexpr double kGlobalLatitude = 80.0;
constexpr double kDegree = kPi / 180.0;

// Domain of each field: [0, 2] x [0, 1] for the gyre, [0, 8] x [0, 1] for
// the channel, [-R, R]^2 for the cylinder, the globe's longitudes and
// latitudes for the global grid, [-1, 1]^2 otherwise.
void Domain(TFieldKind kind, double& x0, double& width, double& y0, double& height) {
    if (kind == TFieldKind::DoubleGyre) {
        x0 = 0; width = 2; y0 = 0; height = 1;
    } else if (kind == TFieldKind::Channel) {
        x0 = 0; width = kChannelLength; y0 = 0; height = 1;
    } else if (kind == TFieldKind::Global) {
        x0 = 0; width = 360; y0 = -kGlobalLatitude; height = 2 * kGlobalLatitude;
    } else if (kind == TFieldKind::Cylinder) {
        x0 = -kCylinderOuterRadius; width = 2 * kCylinderOuterRadius;
        y0 = -kCylinderOuterRadius; height = 2 * kCylinderOuterRadius;
    } else if (kind == TFieldKind::Wake) {
        x0 = 0; width = kWakeLength; y0 = -1; height = 2;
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
    std::optional<double> second = std::nullopt;  // the second additional field, when the kind has its own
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

double ChannelWallSlope(double x) {
    const double z = (x - kBumpCentre) / kBumpWidth;
    return -2.0 * z / kBumpWidth * kBumpHeight * std::exp(-z * z);
}

// Flow through the channel from the stream function psi = Q t, where t runs
// from 0 on the wall to 1 at the top: u = Q / (1 - wall), v = u wall' (1 - t),
// free of divergence and tangent to both walls. The pressure follows
// Bernoulli's law, 0 where the speed is that of a channel narrowed by half
// the bump: positive upstream and downstream, negative over the bump.
TFlowSample ChannelAt(double x, double y, double time) {
    const double rate = 1.0 + kChannelPulse * std::sin(kGyreOmega * time);
    const double wall = ChannelWall(x);
    const double t = (y - wall) / (1.0 - wall);
    const double u = rate / (1.0 - wall);
    const double v = u * ChannelWallSlope(x) * (1.0 - t);
    const double referenceSpeed = rate / (1.0 - kBumpHeight / 2);
    return {u, v, 0.5 * (referenceSpeed * referenceSpeed - (u * u + v * v)), rate * t};
}

// Potential flow of unit speed from angle alpha past the unit cylinder:
// u - i v = e^(-i alpha) - e^(i alpha) / z^2. The pressure follows Bernoulli.
TFlowSample CylinderAt(double x, double y, double alpha) {
    const std::complex<double> z(x, y);
    const std::complex<double> w = std::polar(1.0, -alpha) - std::polar(1.0, alpha) / (z * z);
    const double u = w.real(), v = -w.imag();
    return {u, v, 0.5 * (1.0 - (u * u + v * v))};
}

// Height of the C-grid's body above the cut in t, at parameter s.
double CGridBody(double s) {
    const double share = s / kCGridNose;
    return std::fabs(share) < 1.0 ? kCGridNoseHeight * (1.0 - share * share) * (1.0 - share * share) : 0.0;
}

// The stream past the obstacle with the vortices shed so far: each a
// vortex with a smoothed core (velocity Gamma r / (2 pi (r^2 + core^2))),
// its strength growing smoothly from 0 at the obstacle to full one spacing
// downstream. The pressure follows Bernoulli's law.
TFlowSample WakeAt(double x, double y, double time) {
    double u = 1.0, v = 0.0;
    const double travelled = std::fmod(kWakeDrift * time, kWakeSpacing);
    const int vortices = static_cast<int>(kWakeLength / kWakeSpacing) + 2;
    for (int k = 0; k < vortices; ++k) {
        for (int row = 0; row < 2; ++row) {
            const double xv = kWakeShedding + travelled + (k + 0.5 * row) * kWakeSpacing;
            const double grown = std::clamp((xv - kWakeShedding) / kWakeSpacing, 0.0, 1.0);
            const double strength = grown * grown * (3 - 2 * grown);
            // The upper row turns clockwise, the lower one the other way.
            const double gamma = (row == 0 ? -1 : 1) * kWakeCirculation * strength;
            const double yv = (row == 0 ? 0.5 : -0.5) * kWakeRows;
            const double dx = x - xv, dy = y - yv;
            const double weight = gamma / (2 * kPi * (dx * dx + dy * dy + kWakeCore * kWakeCore));
            u -= weight * dy;
            v += weight * dx;
        }
    }
    return {u, v, 0.5 * (1.0 - (u * u + v * v))};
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
        case TFieldKind::Channel:
            return ChannelAt(x, y, time);
        case TFieldKind::Annulus:
            return {-y, x, x * x + y * y - 0.5 + 0.1 * step, 0.5 * (x * x + y * y)};
        case TFieldKind::Cylinder:
            return CylinderAt(x, y, options.UniformAngleDegrees * kPi / 180.0);
        case TFieldKind::Global:
            return {std::cos(y * kDegree), (0.5 + 0.2 * std::sin(2 * x * kDegree)) * std::cos(y * kDegree),
                    std::sin(x * kDegree)};
        case TFieldKind::CGrid: {
            const double angle = options.UniformAngleDegrees * kPi / 180.0;
            return {std::cos(angle), std::sin(angle), x};
        }
        case TFieldKind::Wake:
            return WakeAt(x, y, time);
    }
    return {0, 0, 0};
}

// Grid point (i, j) in the field's own coordinates.
void OwnPoint(const TFieldOptions& options, int32_t i, int32_t j, double& x, double& y) {
    const double s = Fraction(i, options.DimX);
    const double t = Fraction(j, options.DimY);
    if (options.Kind == TFieldKind::Channel) {
        x = kChannelLength * s;
        const double wall = ChannelWall(x);
        y = wall + (1.0 - wall) * t;
        return;
    }
    if (options.Kind == TFieldKind::Cylinder) {
        // No wrap of i: the last column's angle is 2 pi itself, as a mesher computes it.
        const double angle = 2.0 * kPi * s;
        const double radius = 1.0 + (kCylinderOuterRadius - 1.0) * t;
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
        return;
    }
    if (options.Kind == TFieldKind::Global) {
        x = 360.0 * i / std::max(options.DimX, 1);
        y = -kGlobalLatitude + 2 * kGlobalLatitude * t;
        return;
    }
    if (options.Kind == TFieldKind::CGrid) {
        const double along = kCGridReach * (2.0 * s - 1.0);
        const double body = CGridBody(along);
        const double across = body + (kCGridReach - body) * t;
        x = 0.5 * (along * along - across * across);
        y = along * across;
        // The lower side of the cut, written apart from the upper one.
        if (j == 0 && body == 0.0 && along < 0.0) y = -kCutRoundOff * x;
        return;
    }
    if (options.Kind == TFieldKind::Annulus) {
        // The last column repeats the first exactly: the grid closes on itself.
        const int32_t around = std::max(options.DimX - 1, 1);
        const double angle = kAnnulusStartAngle + 2.0 * kPi * (i % around) / around;
        const double radius = kAnnulusInnerRadius + (1.0 - kAnnulusInnerRadius) * t;
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
        return;
    }
    double x0, width, y0, height;
    Domain(options.Kind, x0, width, y0, height);
    x = x0 + width * s;
    y = y0 + height * t;
    if (options.Curvilinear) {
        x += kBend * width * std::sin(kPi * s) * std::sin(2.0 * kPi * t) / kPi;
        y += kBend * height * std::sin(kPi * t) * std::sin(2.0 * kPi * s) / kPi;
    }
}

// Grid point (i, j) scaled, before the rotation.
TVector3 UnrotatedPoint(const TFieldOptions& options, int32_t i, int32_t j) {
    double x, y;
    OwnPoint(options, i, j, x, y);
    return {static_cast<float>(x * options.Scale), static_cast<float>(y * options.Scale), 0.0f};
}

// The rotation of --rotate: by RotateDegrees about the scaled domain centre.
struct TRotation {
    double cosine, sine, centreX, centreY;

    explicit TRotation(const TFieldOptions& options) {
        const double angle = options.RotateDegrees * kPi / 180.0;
        cosine = std::cos(angle);
        sine = std::sin(angle);
        double x0, width, y0, height;
        Domain(options.Kind, x0, width, y0, height);
        centreX = (x0 + width / 2) * options.Scale;
        centreY = (y0 + height / 2) * options.Scale;
    }
    void TurnVector(double& x, double& y) const {
        const double turnedX = cosine * x - sine * y;
        y = sine * x + cosine * y;
        x = turnedX;
    }
    TVector3 TurnPoint(TVector3 p) const {
        double x = p.x - centreX, y = p.y - centreY;
        TurnVector(x, y);
        return {static_cast<float>(x + centreX), static_cast<float>(y + centreY), p.z};
    }
};

}  // namespace

double ChannelWall(double x) {
    const double z = (x - kBumpCentre) / kBumpWidth;
    return kBumpHeight * std::exp(-z * z);
}

TVector3 FieldPoint(const TFieldOptions& options, int32_t i, int32_t j) {
    const TVector3 point = UnrotatedPoint(options, i, j);
    if (options.RotateDegrees == 0.0f) return point;
    return TRotation(options).TurnPoint(point);
}

bool InNaNPatch(const TFieldOptions& options, int32_t i, int32_t j) {
    const auto& patch = options.NaNPatch;
    return i >= patch.I0 && i <= patch.I1 && j >= patch.J0 && j <= patch.J1;
}

std::vector<float> FieldRecord(const TFieldOptions& options, int32_t i, int32_t j, int32_t step) {
    if (InNaNPatch(options, i, j))
        return std::vector<float>(static_cast<std::size_t>(kVelocityFieldCount + options.AdditionalFields),
                                  std::numeric_limits<float>::quiet_NaN());
    const TVector3 point = UnrotatedPoint(options, i, j);
    // The flow is evaluated in the field's own coordinates, whatever the scale.
    const double scale = options.Scale != 0.0f ? options.Scale : 1.0f;
    TFlowSample flow = FlowAt(options, point.x / scale, point.y / scale, step);
    if (options.RotateDegrees != 0.0f) TRotation(options).TurnVector(flow.u, flow.v);
    std::vector<float> record{static_cast<float>(flow.u), static_cast<float>(flow.v), 0.0f};
    for (int32_t field = 0; field < options.AdditionalFields; ++field) {
        // Further fields are scaled copies, enough to exercise the stride.
        const double value = field == 1 && flow.second ? *flow.second : flow.pressure * (field + 1);
        record.push_back(static_cast<float>(value));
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
    // The last bytes reach the file only when it closes: a full disk shows there.
    out.close();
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
