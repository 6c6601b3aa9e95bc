#pragma once
// Analytic flow fields written in the grid/timestep file format: the demo data
// set and the fixtures of the tests and benchmarks come from here.

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/vis.h"

enum class TFieldKind { DoubleGyre, Vortex, Uniform };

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
};

// Grid point (i, j) and the record of grid point (i, j) at a timestep,
// in the field's own orientation (before any exchange of x and y).
TVector3 FieldPoint(const TFieldOptions& options, int32_t i, int32_t j);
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
