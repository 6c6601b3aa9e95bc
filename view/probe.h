#pragma once
// The status bar probe: what lies under the pointer in a visualisation
// window, named by the base grid point the caption readout reads
// (TVisualisationModel::PointedGridPoint). On an axis-aligned rectilinear
// grid the values are those of that grid point; on any other grid they are
// interpolated inside the cell at the pointer's position.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "geometry/matrix.h"

class TVisualisationModel;

struct TProbe {
    bool Inside = true;  // the pointer lies on the grid; nothing else is read outside it
    int32_t I = 0;  // grid indices of the base grid point
    int32_t J = 0;
    TVector3 Position;          // its grid coordinates
    bool HasData = false;       // a timestep is loaded: the values below are read
    float U = 0;                // velocity
    float V = 0;
    float Speed = 0;            // |(u, v)|
    std::vector<float> Fields;  // every additional field, in record order
    TFieldLabels Labels;        // the data set's names and units of them
    std::string Time;           // the timestep's date or time; empty: none shown
};

// The probe at window pixel (x, y) of the view; nullopt while it has no grid
// or no pixels.
std::optional<TProbe> ProbeAt(const TVisualisationModel& view, int32_t x, int32_t y);
