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

#include "dataset/datasource.h"
#include "geometry/matrix.h"

class TQuorvelForm;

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

// The probe at window pixel `at` of form; nullopt while the window has no grid.
std::optional<TProbe> ProbeAt(const TQuorvelForm& form, QPoint at);

// One line for the status bar, every number with five significant digits
// and its units where the data set names them:
// "i, j = 3, 7   x, y = 1.5, 0.875   u, v = 0.1, -0.0002 m s⁻¹   |v| = 0.1 m s⁻¹   temp = 14.2 °C";
// at a point without a velocity "i, j = 3, 7   x, y = 1.5, 0.875   u, v: no data",
// a field that is not finite reads "temp = no data", and off the grid the
// line says "outside the grid". A time given ends the line: "   t = 2020-01-01_06:00:00".
QString ProbeText(const TProbe& probe);
// A number of the probe: five significant digits, no "-0".
QString ProbeNumber(float value);
