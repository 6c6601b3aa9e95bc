#pragma once
// The main window's session: the open data set (its source, grid and
// timestep file list), the timestep chosen on the track bar and the array
// loaded for it, playback (running or not, its rate and looping), and where
// captures go. Plain C++: the main window turns its controls' input into
// these commands and sets its controls from this state when a listener hears
// of a change.
//
// Ownership: the session owns the grid, the file list and the current
// timestep array; every visualisation window refers to the one file list
// object, which is refilled in place, and shares the array.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/vis.h"
#include "view/timeseries.h"

class TSession {
public:
    // What a listener is told has changed.
    enum class TChange {
        DataSet,   // another data set is open: grid, file list, options, series, range
        Position,  // the track bar's position
        Data,      // the timestep array (with the position it belongs to)
        Playback,  // playback started or stopped, or its rate or looping changed
    };
    using TListener = std::function<void(TChange)>;

    // The track bar's range before any data set is opened: 0 to this.
    static constexpr int kInitialMaximum = 10;
    // Playback rates, in timesteps per second.
    static constexpr int kDefaultFramesPerSecond = 10;
    static constexpr int kSlowestFramesPerSecond = 1;
    static constexpr int kFastestFramesPerSecond = 60;

    // keptTimestepBytes: what the windows' pathlines and streaklines may
    // keep of the timesteps they read (see TimeSeriesOf).
    explicit TSession(std::size_t keptTimestepBytes);

    // Listeners are called in the order they were added, after the change.
    void Subscribe(TListener listener);

    // Takes over a data set (its longitudes unwrapped): grid, options and
    // file list (refilled in place), the windows' time series and the track
    // bar's range, which listeners hear of as DataSet; then a position beyond
    // the new maximum moves to it and that timestep loads. A timestep that
    // fails to load then rises with the data set taken over. With no
    // timesteps the range stays as it was.
    void Open(std::shared_ptr<const TDataSource> source);
    // Releases the data set as the main window closes.
    void Close();

    const TGridData& Grid() const { return FGrid; }  // all zero before a data set
    // Timestep file paths, entry n is timestep n; empty for a NetCDF data set.
    const std::vector<std::string>& FileList() const { return FFileList; }
    const TDataSet& Data() const { return FData; }  // timestep last loaded or shown
    const std::shared_ptr<const TDataSource>& Source() const { return FSource; }
    const std::shared_ptr<const TTimeSeries>& Series() const { return FSeries; }
    std::size_t TimestepCount() const { return FSource ? FSource->TimestepCount() : 0; }
    bool Reverse() const;    // the grid file's byte order is reversed
    bool Hurricane() const;  // the grid file's axes are swapped

    int Position() const { return FPosition; }  // may lie beyond the timesteps
    int Maximum() const { return FMaximum; }
    // The timestep at the position, or 0 where it lies beyond the files.
    int ShownTimestep() const;
    // The track bar moved: the position changes, and a position that names
    // a timestep loads it and makes it Data. A failing load raises with Data
    // as it was and the position at its new place. The same position again
    // changes nothing.
    void SelectTimestep(int position);
    // Moves to position with its already loaded array: no load.
    void ShowTimestep(int position, TDataSet data);
    // Loads timestep index of the data set (for a window that starts at it).
    TDataSet LoadTimestep(int index) const;

    // Whether playback runs; the playback timer reports it.
    bool Playing() const { return FPlaying; }
    void SetPlaying(bool playing);
    int FramesPerSecond() const { return FFramesPerSecond; }
    // Clamped to the slowest and fastest rates.
    void SetFramesPerSecond(int framesPerSecond);
    bool Loop() const { return FLoop; }  // the end goes on at the first timestep
    void SetLoop(bool loop);
    // The timestep playback shows after position: the next one, or at the
    // end the first when looping; -1 at the end without looping or with no
    // timesteps.
    int NextPosition(int position) const;

    // Where Capture Video writes: the folder chosen, or else the program's.
    const std::string& CaptureFolder() const { return FCaptureFolder.empty() ? FProgramFolder : FCaptureFolder; }
    bool CaptureFolderChosen() const { return !FCaptureFolder.empty(); }
    void SetCaptureFolder(std::string folder) { FCaptureFolder = std::move(folder); }
    void SetProgramFolder(std::string folder) { FProgramFolder = std::move(folder); }

private:
    void Notify(TChange change) const;

    std::size_t FKeptTimestepBytes;
    std::vector<TListener> FListeners;
    TGridData FGrid;
    std::vector<std::string> FFileList;
    TDataSet FData;
    // Where the timesteps come from: the grid file with FFileList, or a
    // NetCDF file (FFileList then stays empty).
    std::shared_ptr<const TDataSource> FSource;
    // FSource's timesteps as the windows' pathlines and streaklines read them.
    std::shared_ptr<const TTimeSeries> FSeries;
    int FPosition = 0;
    int FMaximum = kInitialMaximum;
    bool FPlaying = false;
    int FFramesPerSecond = kDefaultFramesPerSecond;
    bool FLoop = true;
    std::string FCaptureFolder;  // empty: FProgramFolder
    std::string FProgramFolder;  // the executable's folder
};
