#pragma once
// Analytic flow fields written in the grid/timestep file format: the demo data
// set and the fixtures of the tests and benchmarks come from here.

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/vis.h"

// DoubleGyre, Vortex and Uniform live on a (gently bent) rectangular grid.
// Channel is a body-fitted grid over a channel 8 long and 1 high whose lower
// wall has a bump: the solid below the bump holds no grid point, and the
// flow follows the grid lines j = const. Annulus is an O-type grid around a
// hole, i around (the last column repeats the first) and j outwards, with a
// circular flow. Wake is the vortex street behind an obstacle in a stream
// to the right over [0, 12] x [-1, 1] on a rectangular grid: vortices of
// alternating sign shed at x = 1.5, growing to full strength over one
// spacing, drift downstream; upstream the stream barely changes.
// Cylinder is an O-grid around a cylinder of radius 1 out to radius
// kCylinderOuterRadius, i around from angle 0 and j outwards, as a mesher
// writes it: the last column repeats the first with the round-off of
// sin(2 pi) (y = -2.4e-16 r where the first column holds 0). Its flow is the
// potential flow past the cylinder coming from UniformAngleDegrees.
// CGrid is a C-grid in parabolic coordinates (x, y) = ((s^2 - t^2) / 2, s t)
// around a blunt nose: along j = 0 the body for |s| < kCGridNose, then the
// wake cut on y = 0, x > 0, met from below by i and from above by
// DimX - 1 - i, the lower side written with round-off. Its flow is uniform
// at UniformAngleDegrees.
// Global is a lon/lat grid around the globe as model files store it: DimX
// longitudes 360 / DimX apart from 0, the last one short of 360 (no repeated
// column), latitudes from -80 to 80, with a flow to the east-north-east
// whose streamlines climb 0.3 to 0.7 degrees of latitude a degree east.
enum class TFieldKind { DoubleGyre, Vortex, Uniform, Channel, Annulus, Wake, Cylinder, CGrid, Global };
inline constexpr double kCylinderOuterRadius = 4.0;
inline constexpr double kCGridNose = 0.5;

struct TFieldOptions {
    TFieldKind Kind = TFieldKind::DoubleGyre;
    int32_t DimX = 64;
    int32_t DimY = 32;
    int32_t Timesteps = 5;
    int32_t AdditionalFields = 1;  // the first is a signed pressure-like field
    float TimestepDelta = 0.1f;
    bool BigEndian = false;        // write values with reversed byte order
    bool SwapXY = false;           // write x and y exchanged (read back with the axis swap)
    bool Curvilinear = true;       // bend the grid lines gently
    float UniformAngleDegrees = 30.0f;
    float Scale = 1.0f;            // grid coordinates are the field's own times this
    float RotateDegrees = 0.0f;    // grid and velocities turned about the domain's centre
    // Grid points I0 <= i <= I1, J0 <= j <= J1 hold NaN in every value of
    // their records, as data sets mark land or missing values; empty by default.
    struct {
        int32_t I0 = 0, J0 = 0, I1 = -1, J1 = -1;
    } NaNPatch;
};

// True when grid point (i, j) lies in options' NaN patch.
bool InNaNPatch(const TFieldOptions& options, int32_t i, int32_t j);

// Grid point (i, j) and the record of grid point (i, j) at a timestep,
// before any exchange of x and y. Records hold u, v, 0, then the additional
// fields: a pressure-like field; for Channel and Annulus the stream function
// as the second; scaled copies of the first beyond.
TVector3 FieldPoint(const TFieldOptions& options, int32_t i, int32_t j);
// Height of the channel's lower wall at x (the field's own coordinates).
double ChannelWall(double x);
// Inner radius of the annulus (the outer one is 1).
inline constexpr double kAnnulusInnerRadius = 0.35;
std::vector<float> FieldRecord(const TFieldOptions& options, int32_t i, int32_t j, int32_t step);

// The bytes of a grid file and of one timestep file, as they would be stored.
std::string GridFileBytes(const TFieldOptions& options);
std::string TimestepFileBytes(const TFieldOptions& options, int32_t step);

// Encoders for hand-made fixtures.
std::string EncodeGridHeader(const TGridHeader& header);
std::string EncodeGridFile(const TGridHeader& header, const std::vector<TVector3>& points,
                           bool bigEndian = false);
std::string EncodeValues(const std::vector<float>& values, bool bigEndian = false);

// A field's grid and one of its timesteps, read back through the loaders.
struct TFieldData {
    TGridData Grid;
    TDataSet Data;
};
TFieldData LoadField(const TFieldOptions& options, int32_t step);

// Writes base + ".gri" and base + "0000.dat" ... and returns the grid file's path.
std::string WriteDataSet(const TFieldOptions& options, const std::string& base);
void WriteFile(const std::string& path, const std::string& bytes);
