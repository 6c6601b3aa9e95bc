#pragma once
// The status bar probe: what lies under the pointer in a visualisation
// window, named by the base grid point the caption readout reads
// (TQuorvelForm::PointedGridPoint). On an axis-aligned rectilinear grid the
// values are those of that grid point; on any other grid they are
// interpolated inside the cell at the pointer's position.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/matrix.h"

class TQuorvelForm;

struct TProbe {
    int32_t I = 0;  // grid indices of the base grid point
    int32_t J = 0;
    TVector3 Position;          // its grid coordinates
    bool HasData = false;       // a timestep is loaded: the values below are read
    float U = 0;                // velocity
    float V = 0;
    float Speed = 0;            // |(u, v)|
    std::vector<float> Fields;  // every additional field, in record order
    std::string Date;           // of the timestep shown, ISO 8601; empty when the data set names none
};

// The probe at window pixel `at` of form; nullopt while the window has no grid.
std::optional<TProbe> ProbeAt(const TQuorvelForm& form, QPoint at);

// One line for the status bar:
// "i, j = 3, 7   x, y = 1.50, 0.88   u, v = 0.10, -0.20   |v| = 0.22   field 1 = 4.00";
// at a point without a velocity "i, j = 3, 7   x, y = 1.50, 0.88   u, v: no data",
// and a field that is not finite reads "field 1 = no data". A date follows
// the values: "   t = 2020-01-01T12:00:00".
QString ProbeText(const TProbe& probe);
