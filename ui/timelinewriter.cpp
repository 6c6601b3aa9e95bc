#include "ui/timelinewriter.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dataset/datasource.h"
#include "render/framerenderer.h"
#include "ui/capture.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "ui/streamlinefile.h"
#include "view/coherentseeds.h"
#include "view/streamlineexport.h"

namespace {

// Timesteps taken one after the other, each loaded (and measured) on a
// worker of its own a few timesteps ahead: reading a timestep of a large
// grid takes longer than starting its frame.
class TTimestepsAhead {
public:
    static constexpr int kAhead = 2;

    TTimestepsAhead(const TDataSource& source, int first, int end) : FSource(source), FNext(first), FEnd(end) {
        LoadAhead();
    }

    // The next timestep in order; raises its load's error.
    TDataSet TakeNext() {
        std::future<TDataSet> next = std::move(FLoads.front());
        FLoads.pop_front();
        LoadAhead();
        return next.get();
    }

private:
    void LoadAhead() {
        for (; FNext < FEnd && static_cast<int>(FLoads.size()) < kAhead; ++FNext)
            FLoads.push_back(std::async(std::launch::async, [&source = FSource, timestep = FNext] {
                return LoadMeasuredTimestep(source, static_cast<std::size_t>(timestep));
            }));
    }

    const TDataSource& FSource;
    int FNext;
    int FEnd;
    std::deque<std::future<TDataSet>> FLoads;  // of the timesteps before FNext, in order
};

// True when a frame depends on the timesteps before it: the arrows' length
// is measured against the largest velocity so far, and a held scale spans
// every background range so far.
bool FollowsEarlierTimesteps(const TViewOptions& view) {
    return view.HoldScale || (view.Mode == TDisplayMode::ArrowPlot && !view.FixedArrows);
}

// One frame of a capture made on a thread of its own: its timestep loaded
// (unless its request already holds it), composed, encoded and written
// beside its file; the main thread gives the files their names in timestep
// order, so that a failure leaves the frames before it and none after.
struct TMadeFrame {
    std::optional<TStagedFile> File;  // a frame of an image series
    QImage Image;                     // a frame of a video, encoded in order
};

struct TFrameTask {
    int Timestep = 0;
    std::shared_ptr<TPlacementControl> Control = std::make_shared<TPlacementControl>();
    std::shared_ptr<TPlacedStreamlines> Placed;
    std::future<std::optional<TMadeFrame>> Made;  // none when cancelled
};

// The frames of a capture, made by up to Jobs frame tasks at once and
// written in timestep order as each finishes. Every frame is a function of
// its request (the request's random stream included), so the files are the
// same for any number of jobs.
class TTimelineWriter {
public:
    // video: where the frames go when the capture writes a video; null for
    // an image series.
    TTimelineWriter(const TCommandLine& command, const TDataSource& source, TFrameSpan span, const QString& suffix,
                    TProgressLine& line, TVideoFile* video)
        : FCommand(command), FSource(source), FSpan(span), FSuffix(suffix), FLine(line), FJobs(JobsOf(command)),
          FVideo(video) {}
    ~TTimelineWriter() {
        // Every task is told to stop before the first is waited for.
        for (TFrameTask& task : FPending) task.Control->Cancel();
    }

    // Starts the frame of timestep from request, once fewer than Jobs
    // frames are on their way; loaded: request already shows timestep.
    void Start(const TFrameRequest& request, int timestep, bool loaded) {
        while (static_cast<int>(FPending.size()) >= FJobs) FinishOldest();
        TFrameTask task;
        task.Timestep = timestep;
        task.Placed = PlacedFor(FCommand);
        TFrameRequest own = request;
        own.CoherentSeeds = FLastSeeds;
        const TFrameCaches caches{.Placed = task.Placed, .PlacementMemory = FPlacementMemory};
        task.Made = std::async(std::launch::async, [this, own = std::move(own), caches, timestep, loaded,
                                                       control = task.Control]() mutable {
            if (!loaded) ShowTimestep(own, FCommand.View, FSource, timestep);
            return MakeFrame(own, caches, *control, timestep);
        });
        FPending.push_back(std::move(task));
    }

    void FinishAll() {
        while (!FPending.empty()) FinishOldest();
    }

private:
    // Raises the interruption, naming the frames written.
    [[noreturn]] void Interrupted() const {
        if (FVideo) throw EInterrupted("Interrupted: " + FCommand.Output.toStdString() + " was not written");
        throw EInterrupted("Interrupted: " + std::to_string(FWritten) + " of " + std::to_string(FSpan.Count()) +
                           " frames written to " + FCommand.Output.toStdString());
    }

    // The seeds the next frame of a coherent animation starts from.
    void KeepSeeds(const TPlacedStreamlines& placed) {
        const std::shared_ptr<const TIntegrator> engine = placed.Last();
        FLastSeeds = engine ? std::make_shared<const std::vector<TSeedPoint>>(CoherentSeedsOf(*engine)) : nullptr;
    }

    std::optional<TMadeFrame> MakeFrame(const TFrameRequest& request, const TFrameCaches& caches,
                                        TPlacementControl& control, int timestep) const {
        const TFrameRenderer renderer(request, caches, &control);
        QImage frame = renderer.Compose();
        if (renderer.Cancelled()) return std::nullopt;
        if (FVideo) return TMadeFrame{std::nullopt, std::move(frame)};
        const QString path = CaptureFileName(FCommand.Output, timestep, FSuffix);
        const QByteArray bytes = EncodeFrame(frame, path, TFrameEncoding::Series);
        return TMadeFrame{TStagedFile(ToFileName(path), std::span<const char>(bytes.constData(), bytes.size())), {}};
    }

    std::string Heading(int timestep) const {
        return "Writing frame " + std::to_string(timestep - FSpan.First + 1) + " of " +
               std::to_string(FSpan.Count());
    }

    void FinishOldest() {
        TFrameTask& oldest = FPending.front();
        const std::string heading = Heading(oldest.Timestep);
        FLine.Show(heading);
        const auto wait = [&](std::chrono::milliseconds timeout) {
            return oldest.Made.wait_for(timeout) == std::future_status::ready;
        };
        const bool finished =
            AwaitWatched(wait, *oldest.Control, [&](const std::string& work) { FLine.Show(heading + ": " + work); });
        std::optional<TMadeFrame> made = oldest.Made.get();  // raises the frame's error
        if (!finished || !made) Interrupted();
        if (FVideo) FVideo->AddFrame(made->Image);
        else made->File->Commit();
        if (oldest.Placed && !FCommand.ExportStreamlines.isEmpty())
            ExportPlaced(*oldest.Placed, NumberedStreamlineFile(FCommand.ExportStreamlines, oldest.Timestep));
        if (oldest.Placed && FCommand.View.Coherent) KeepSeeds(*oldest.Placed);
        FPending.pop_front();
        ++FWritten;
    }

    const TCommandLine& FCommand;
    const TDataSource& FSource;
    TFrameSpan FSpan;
    QString FSuffix;
    TProgressLine& FLine;
    int FJobs;
    TVideoFile* FVideo;
    std::shared_ptr<const std::vector<TSeedPoint>> FLastSeeds;  // of the frame written last
    // The frames of a series reuse the memory of the placements before.
    const std::shared_ptr<TPlacementMemoryPool> FPlacementMemory = std::make_shared<TPlacementMemoryPool>();
    int FWritten = 0;
    std::deque<TFrameTask> FPending;  // in timestep order
};

}  // namespace

int JobsOf(const TCommandLine& command) {
    // A coherent frame follows from the one before it.
    if (command.View.Coherent) return 1;
    if (command.Jobs > 0) return command.Jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// One frame per timestep of span into capture's folder; with an export
// file, one streamline file per frame. Frames that depend on the timesteps
// before them get their timestep here, request following the timesteps
// from the first; every other frame loads its own.
void WriteTimeline(TFrameRequest& request, const TCommandLine& command, const TDataSource& source,
                   TFrameSpan span, const QString& suffix, TProgressLine& line, TVideoFile* video) {
    const bool follows = FollowsEarlierTimesteps(command.View);
    std::optional<TTimestepsAhead> ahead;
    if (follows) ahead.emplace(source, 0, span.End);
    if (follows)
        for (int timestep = 0; timestep < span.First; ++timestep)
            ShowLoaded(request, command.View, source, timestep, ahead->TakeNext());
    TTimelineWriter writer(command, source, span, suffix, line, video);
    for (int timestep = span.First; timestep < span.End; ++timestep) {
        try {
            if (follows) ShowLoaded(request, command.View, source, timestep, ahead->TakeNext());
        } catch (...) {
            // The frames before the one that failed are written all the same.
            writer.FinishAll();
            throw;
        }
        writer.Start(request, timestep, follows);
        // Waiting for the frames started notices the interrupt and says so.
        if (BatchInterruptRequested()) writer.FinishAll();
    }
    writer.FinishAll();
}
