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
#include "streamlines/pathlines.h"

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
TStreamlineList LinesOf(const TTimedLines& traced);

// The time of every sample of lines, per line; empty when the lines carry
// no time (streamlines of one timestep).
using TSampleTimes = std::vector<std::vector<double>>;

// CSV: the header "line,sample,x,y,status", then one row per sample; lines
// and samples are numbered from 0 in the engine's order. With times, a last
// column "t" holds each sample's time.
std::string StreamlinesCsv(const TStreamlineList& lines, const TSampleTimes& times = {});
// Legacy VTK polydata, ASCII: POINTS (x, y, 0), one LINES cell per
// streamline, and as POINT_DATA the int scalars "status" (TTraceStatus's
// value) and "line" (the streamline's number); with times, the double
// scalars "t" too.
std::string StreamlinesVtk(const TStreamlineList& lines, const TSampleTimes& times = {});
std::string FormatStreamlines(const TStreamlineList& lines, TStreamlineFormat format,
                              const TSampleTimes& times = {});

// The streamlines a frame was drawn with, handed from the thread that
// composed the frame to whoever asks for them later. The placement is kept
// whole (a share of its engine): nothing is copied. A frame of pathlines or
// streaklines keeps its traced lines instead.
class TPlacedStreamlines {
public:
    // Keeps engine's placement (null: none) in place of what was kept
    // before, with what its frame said about it (empty: nothing).
    void Keep(std::shared_ptr<const TIntegrator> engine, std::string notice = {});
    void KeepTimed(std::shared_ptr<const TTimedLines> traced);
    // The placement kept last; null when none (or when timed lines were).
    std::shared_ptr<const TIntegrator> Last() const;
    // What the frame of the placement kept last said about it.
    std::string Notice() const;
    // The timed lines kept last; null when none (or when a placement was).
    std::shared_ptr<const TTimedLines> LastTimed() const;

private:
    mutable std::mutex FMutex;
    std::shared_ptr<const TIntegrator> FEngine;
    std::string FNotice;
    std::shared_ptr<const TTimedLines> FTimed;
};
