#include "ui/framejob.h"

#include <utility>

#include "render/framerenderer.h"

TFrameJob::TFrameJob(TFrameRequest request, std::function<void()> finished)
    : TFrameJob(std::move(request), TFrameCaches{}, std::move(finished)) {}

TFrameJob::TFrameJob(TFrameRequest request, TFrameCaches caches, std::function<void()> finished)
    : FRequest(std::move(request)), FCaches(std::move(caches)), FFinishedCallback(std::move(finished)) {
    FThread = std::thread([this] { Run(); });
}

TFrameJob::~TFrameJob() {
    Cancel();
    if (FThread.joinable()) FThread.join();
}

void TFrameJob::Run() {
    try {
        const TFrameRenderer renderer(FRequest, FCaches, FControl.get());
        QImage frame = renderer.Compose();
        FCancelled = renderer.Cancelled();
        if (!FCancelled) FFrame = std::move(frame);
    } catch (...) {
        // A failure after a cancel is no news to anybody.
        FCancelled = FControl->IsCancelled();
        if (!FCancelled) FError = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> guard(FLock);
        FFinished = true;
    }
    FDone.notify_all();
    if (FFinishedCallback) FFinishedCallback();
}

bool TFrameJob::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(FLock);
    return FDone.wait_for(guard, timeout, [this] { return FFinished; });
}

bool TFrameJob::Finished() const {
    const std::lock_guard<std::mutex> guard(FLock);
    return FFinished;
}
