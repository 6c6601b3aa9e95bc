#pragma once
// One frame composed on a worker thread of its own from an immutable frame
// request. The GUI thread starts it, may cancel it at any time, reads its
// progress through the placement control and takes the frame (or the error)
// once it has finished. Destroying a job cancels the composition and waits
// for its thread, so a job never outlives anything its thread reads.

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "render/framecaches.h"
#include "streamlines/control.h"
#include "view/framerequest.h"

class TFrameJob {
public:
    // Starts composing at once. finished, when given, runs on the worker
    // thread as the last thing it does, after the result is in place.
    explicit TFrameJob(TFrameRequest request, std::function<void()> finished = {});
    // The same, drawn with the caches of the window it is for.
    TFrameJob(TFrameRequest request, TFrameCaches caches, std::function<void()> finished = {});
    ~TFrameJob();
    TFrameJob(const TFrameJob&) = delete;
    TFrameJob& operator=(const TFrameJob&) = delete;

    // Any thread: asks the composition to stop; it ends within the
    // placement's bound and reports itself cancelled.
    void Cancel() { FControl->Cancel(); }
    // Shared, so that a watcher may keep it after the job has gone.
    const std::shared_ptr<TPlacementControl>& Control() const { return FControl; }

    // Waits at most timeout for the result; true once it is there.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    bool Finished() const;

    // Once finished: a cancelled composition has no frame and no error; a
    // failed one holds the error it raised; otherwise Frame is the W x H frame.
    bool Cancelled() const { return FCancelled; }
    std::exception_ptr Error() const { return FError; }
    const QImage& Frame() const { return FFrame; }

private:
    void Run();

    const TFrameRequest FRequest;
    const TFrameCaches FCaches;
    const std::shared_ptr<TPlacementControl> FControl = std::make_shared<TPlacementControl>();
    std::function<void()> FFinishedCallback;
    mutable std::mutex FLock;
    mutable std::condition_variable FDone;
    bool FFinished = false;  // guarded by FLock; the fields below are written before it
    bool FCancelled = false;
    std::exception_ptr FError;
    QImage FFrame;
    std::thread FThread;  // started last, once everything it reads is in place
};
