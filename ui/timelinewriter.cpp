#include "ui/timelinewriter.h"

#include <QByteArray>
#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/timesteparrays.h"
#include "render/frameoverlays.h"
#include "render/framerenderer.h"
#include "ui/capture.h"
#include "ui/commandframes.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "ui/streamlinefile.h"
#include "view/coherentseeds.h"
#include "view/streamlineexport.h"

namespace {

// Timesteps taken one after the other, each loaded (and measured) into an
// array of the store arrays on a worker of its own, up to ahead timesteps
// before the one taken: reading a timestep of a large grid takes longer
// than starting its frame.
class TTimestepsAhead {
public:
    TTimestepsAhead(const TDataSource& source, TTimestepArrays& arrays, int first, int end, int ahead)
        : FSource(source), FArrays(arrays), FNext(first), FEnd(end), FAhead(ahead) {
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
        for (; FNext < FEnd && static_cast<int>(FLoads.size()) < FAhead; ++FNext)
            FLoads.push_back(std::async(std::launch::async, [&source = FSource, &arrays = FArrays, timestep = FNext] {
                return LoadMeasuredTimestep(source, static_cast<std::size_t>(timestep), &arrays);
            }));
    }

    const TDataSource& FSource;
    TTimestepArrays& FArrays;
    int FNext;
    int FEnd;
    int FAhead;
    std::deque<std::future<TDataSet>> FLoads;  // of the timesteps before FNext, in order
};

// The timesteps read ahead of the frames that follow the ones before them:
// one for every job, but at least two, and on a large grid no more than
// about kAheadBytes of them.
constexpr int kLeastAhead = 2;
constexpr std::int64_t kAheadBytes = std::int64_t{1} << 30;

int TimestepsAheadOf(const TCommandLine& command, const TDataSource& source) {
    const std::int64_t bytes = std::max<std::int64_t>(1, TimestepFileSize(source.Grid()));
    return static_cast<int>(
        std::max<std::int64_t>(kLeastAhead, std::min<std::int64_t>(JobsOf(command), kAheadBytes / bytes)));
}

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

bool IsMade(const TFrameTask& task) {
    return task.Made.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Runs build, one of what the frames of request's view share and build
// when first asked, on a renderer and a thread of its own.
std::future<void> BuildBeside(const TFrameRequest& request, void (TFrameRenderer::*build)() const) {
    return std::async(std::launch::async, [request, build] {
        try {
            (TFrameRenderer(request).*build)();
        } catch (...) {
            // Met again, and reported, by the frames.
        }
    });
}

// How many frame tasks are on their way, shared with the tasks, which say
// they ended after their frame is made (and perhaps after the writer is gone).
class TRunningFrames {
public:
    void Begin() {
        const std::lock_guard<std::mutex> lock(FLock);
        ++FCount;
    }
    void End() {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            --FCount;
        }
        FEnded.notify_all();
    }
    // Waits up to timeout for fewer than limit tasks; true when there are.
    bool WaitBelow(int limit, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(FLock);
        return FEnded.wait_for(lock, timeout, [&] { return FCount < limit; });
    }

private:
    std::mutex FLock;
    std::condition_variable FEnded;
    int FCount = 0;  // guarded by FLock
};

// The frames of a capture, made by up to Jobs frame tasks at once and
// written in timestep order. A task starts as soon as fewer than Jobs are on
// their way, not only once the oldest is written: the files of up to
// kQueuedPerJob * Jobs frames may wait, made, for the ones before them.
// Every frame is a function of its request (the request's random stream
// included), so the files are the same for any number of jobs.
//
// What the frames share and build when first asked is built beside the
// first frames as they load their timesteps, rather than by all of them at
// once or each again: the frames compose once the grid's cells and the cell
// raster of the view exist, and a frame that traces lines before the cells'
// search index exists waits for it in its first search. The overlays' font
// loads beside them too, so that the first frames do not wait for it one
// after the other.
//
// The tasks run on Qt's global thread pool: the raster paint engine then
// fills each polygon's spans on the frame's own thread. From a thread of
// its own it would hand them to the pool's threads, whose locks and wake-ups
// cost more than the fills, the more so with several frames at once.
class TTimelineWriter {
public:
    static constexpr int kQueuedPerJob = 2;

    // view: the request of the frames, whatever timestep it shows; the
    // frames read their timesteps into the arrays of the store arrays.
    // video: where the frames go when the capture writes a video; null for
    // an image series.
    TTimelineWriter(const TFrameRequest& view, const TCommandLine& command, const TDataSource& source,
                    TTimestepArrays& arrays, TFrameSpan span, const QString& suffix, TProgressLine& line,
                    TVideoFile* video)
        : FCommand(command), FSource(source), FArrays(arrays), FSpan(span), FSuffix(suffix), FLine(line),
          FJobs(JobsOf(command)), FVideo(video),
          FRaster(BuildBeside(view, &TFrameRenderer::BuildSharedRaster).share()),
          FIndex(BuildBeside(view, &TFrameRenderer::BuildSharedIndex)),
          FFontLoaded(std::async(std::launch::async, LoadOverlayFont)) {
        for (int job = 0; job < FJobs; ++job) FPlacementMemories.push_back(std::make_shared<TPlacementMemoryPool>());
        QThreadPool* pool = QThreadPool::globalInstance();
        if (pool->maxThreadCount() < FJobs) pool->setMaxThreadCount(FJobs);
    }
    ~TTimelineWriter() {
        // Every task is told to stop before the first is waited for; the
        // tasks use this writer until their frame is made.
        for (TFrameTask& task : FPending) task.Control->Cancel();
        for (TFrameTask& task : FPending) Drop(task);
    }

    // Starts the frame of timestep from request, once fewer than Jobs
    // frames are on their way: shown, request already shows timestep; else
    // the frame shows loaded, or, without it, loads its timestep itself.
    void Start(const TFrameRequest& request, int timestep, bool shown, std::optional<TDataSet> loaded = {}) {
        MakeRoom();
        TFrameTask task;
        task.Timestep = timestep;
        task.Placed = PlacedFor(FCommand);
        TFrameRequest own = request;
        own.CoherentSeeds = FLastSeeds;
        const TFrameCaches caches{.Placed = task.Placed,
                                  .PlacementMemory = FPlacementMemories[FStarted++ % FPlacementMemories.size()]};
        auto make = std::make_shared<std::packaged_task<std::optional<TMadeFrame>()>>(
            [this, own = std::move(own), caches, timestep, shown, loaded = std::move(loaded), control = task.Control,
             raster = FRaster]() mutable {
                // The request, and with it the timestep's array, goes before
                // the frame counts as made, ready for the next frame's read.
                TFrameRequest request = std::move(own);
                if (loaded)
                    ShowLoaded(request, FCommand.View, FSource, timestep, *std::exchange(loaded, std::nullopt));
                else if (!shown)
                    ShowTimestep(request, FCommand.View, FSource, timestep, &FArrays);
                raster.wait();
                return MakeFrame(request, caches, *control, timestep);
            });
        task.Made = make->get_future();
        // Held before the task starts: a task that cannot start leaves its
        // future broken, never waited for in vain.
        FPending.push_back(std::move(task));
        FRunning->Begin();
        QThreadPool::globalInstance()->start([make, running = FRunning] {
            (*make)();
            running->End();
        });
    }

    void FinishAll() {
        while (!FPending.empty()) FinishOldest();
    }

private:
    // Waits for the frame of task and drops it, its temporary file with it,
    // here and now, not whenever the pool lets go of the task.
    static void Drop(TFrameTask& task) noexcept {
        try {
            (void)task.Made.get();
        } catch (...) {
            // The failure of a frame after the one that ended the capture.
        }
    }

    // Shows the heading of timestep's frame, once.
    void ShowHeading(int timestep) {
        if (FHeadingShown == timestep) return;
        FLine.Show(Heading(timestep));
        FHeadingShown = timestep;
    }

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

    // How many frames may be on their way or made and waiting: a video's
    // wait in memory, only so many as there are jobs.
    std::size_t QueueLength() const {
        return static_cast<std::size_t>(FVideo ? FJobs : kQueuedPerJob * FJobs);
    }

    // Writes the frames made at the head of the queue, then waits, watched,
    // until fewer than Jobs frames are on their way and the queue has room.
    void MakeRoom() {
        while (!FPending.empty()) {
            if (IsMade(FPending.front())) {
                WriteOldest();
                continue;
            }
            const bool queueFull = FPending.size() >= QueueLength();
            // The oldest frame may have been made since it was looked at; it
            // is written first, so that a coherent frame follows the one
            // before it.
            if (!queueFull && FRunning->WaitBelow(FJobs, std::chrono::milliseconds(0)) && !IsMade(FPending.front()))
                return;
            if (IsMade(FPending.front())) continue;
            AwaitOldest(!queueFull);
        }
    }

    // Waits, watched, until the oldest frame is made or (orRoom) fewer than
    // Jobs frames are on their way; raises the interruption.
    void AwaitOldest(bool orRoom) {
        TFrameTask& oldest = FPending.front();
        const std::string heading = Heading(oldest.Timestep);
        ShowHeading(oldest.Timestep);
        const auto wait = [&](std::chrono::milliseconds timeout) {
            if (orRoom) return FRunning->WaitBelow(FJobs, timeout) || IsMade(oldest);
            return oldest.Made.wait_for(timeout) == std::future_status::ready;
        };
        if (!AwaitWatched(wait, *oldest.Control, [&](const std::string& work) { FLine.Show(heading + ": " + work); }))
            Interrupted();
    }

    void FinishOldest() {
        AwaitOldest(false);
        WriteOldest();
    }

    // Gives the oldest frame, made, its name (or adds it to the video).
    void WriteOldest() {
        TFrameTask oldest = std::move(FPending.front());
        FPending.pop_front();
        ShowHeading(oldest.Timestep);
        std::optional<TMadeFrame> made = oldest.Made.get();  // raises the frame's error
        if (!made) Interrupted();
        if (FVideo) FVideo->AddFrame(made->Image);
        else made->File->Commit();
        if (oldest.Placed && !FCommand.ExportStreamlines.isEmpty())
            ExportPlaced(*oldest.Placed, NumberedStreamlineFile(FCommand.ExportStreamlines, oldest.Timestep));
        if (oldest.Placed && FCommand.View.Coherent) KeepSeeds(*oldest.Placed);
        ++FWritten;
    }

    const TCommandLine& FCommand;
    const TDataSource& FSource;
    TTimestepArrays& FArrays;
    TFrameSpan FSpan;
    QString FSuffix;
    TProgressLine& FLine;
    int FJobs;
    TVideoFile* FVideo;
    std::shared_ptr<const std::vector<TSeedPoint>> FLastSeeds;  // of the frame written last
    // The frames of a series reuse the memory of the placements before: a
    // pool for every job, each of which keeps the memory of a placement or two.
    std::vector<std::shared_ptr<TPlacementMemoryPool>> FPlacementMemories;
    int FWritten = 0;
    std::size_t FStarted = 0;  // frame tasks
    std::optional<int> FHeadingShown;  // the timestep whose frame the progress line names
    std::deque<TFrameTask> FPending;  // in timestep order
    std::shared_ptr<TRunningFrames> FRunning = std::make_shared<TRunningFrames>();
    std::shared_future<void> FRaster;  // ready once the cells and the cell raster are built
    std::future<void> FIndex;          // the cells' search index, built beside the first frames
    std::future<void> FFontLoaded;     // the overlays' font, loaded beside the first frames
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
// from the first; the frames of a coherent animation, composed one after
// the other, get theirs read ahead of them; every other frame loads its own.
void WriteTimeline(TFrameRequest& request, const TCommandLine& command, const TDataSource& source,
                   TFrameSpan span, const QString& suffix, TProgressLine& line, TVideoFile* video) {
    const bool follows = FollowsEarlierTimesteps(command.View);
    const bool readAhead = follows || command.View.Coherent;
    // Every timestep of the span is read once, after the ones before it when
    // the frames follow them.
    const int reads = span.End - (follows ? 0 : span.First);
    const auto arrays = std::make_shared<TTimestepArrays>(static_cast<std::size_t>(reads));
    TTimelineWriter writer(request, command, source, *arrays, span, suffix, line, video);
    std::optional<TTimestepsAhead> ahead;
    if (readAhead)
        ahead.emplace(source, *arrays, follows ? 0 : span.First, span.End, TimestepsAheadOf(command, source));
    if (follows)
        for (int timestep = 0; timestep < span.First; ++timestep)
            ShowLoaded(request, command.View, source, timestep, ahead->TakeNext());
    for (int timestep = span.First; timestep < span.End; ++timestep) {
        std::optional<TDataSet> loaded;
        try {
            if (readAhead) loaded = ahead->TakeNext();
            if (follows) ShowLoaded(request, command.View, source, timestep, *std::exchange(loaded, std::nullopt));
        } catch (...) {
            // The frames before the one that failed are written all the same.
            writer.FinishAll();
            throw;
        }
        writer.Start(request, timestep, follows, std::move(loaded));
        // Waiting for the frames started notices the interrupt and says so.
        if (BatchInterruptRequested()) writer.FinishAll();
    }
    writer.FinishAll();
}
