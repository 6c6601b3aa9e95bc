#pragma once
// Placed streamlines as data that other tools read: a CSV table with one row
// per sample, or a legacy VTK polydata file (ASCII) with one polyline per
// streamline. Both hold every sample of every streamline in the engine's
// order, positions in grid coordinates written with nine significant digits,
// so that reading a file back gives the engine's floats exactly. Also the
// holder through which a frame's renderer hands on the streamlines it drew.

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "streamlines/ess.h"

enum class TStreamlineFormat { Csv, Vtk };

// The format the extension of fileName names: ".csv" or ".vtk", in any case.
// Raises EQuorvelError for any other name.
TStreamlineFormat StreamlineFormatOf(const std::string& fileName);

// The name of a step status in the CSV table: "running", "out_of_range",
// "zero_velocity", "turned", "stalled".
std::string TraceStatusName(TTraceStatus status);

// The streamlines of a placement, in creation order.
using TStreamlineList = std::vector<std::span<const TStreamSample>>;
TStreamlineList StreamlinesOf(const TIntegrator& engine);

// CSV: the header "line,sample,x,y,status", then one row per sample; lines
// and samples are numbered from 0 in the engine's order.
std::string StreamlinesCsv(const TStreamlineList& lines);
// Legacy VTK polydata, ASCII: POINTS (x, y, 0), one LINES cell per
// streamline, and as POINT_DATA the int scalars "status" (TTraceStatus's
// value) and "line" (the streamline's number).
std::string StreamlinesVtk(const TStreamlineList& lines);
std::string FormatStreamlines(const TStreamlineList& lines, TStreamlineFormat format);

// The streamlines a frame was drawn with, handed from the thread that
// composed the frame to whoever asks for them later. The placement is kept
// whole (a share of its engine): nothing is copied.
class TPlacedStreamlines {
public:
    // Keeps engine's placement (null: none) in place of the one kept before,
    // with what its frame said about it (empty: nothing).
    void Keep(std::shared_ptr<const TIntegrator> engine, std::string notice = {});
    // The placement kept last; null when none.
    std::shared_ptr<const TIntegrator> Last() const;
    // What the frame of the placement kept last said about it.
    std::string Notice() const;

private:
    mutable std::mutex FMutex;
    std::shared_ptr<const TIntegrator> FEngine;
    std::string FNotice;
};
