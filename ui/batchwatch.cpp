#include "ui/batchwatch.h"

#include <csignal>
#include <ostream>

#include "ui/framejob.h"

namespace {

// Set by Ctrl-C; render and capture look at it while they compose.
std::atomic<bool> gInterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void RequestInterruptOnSignal(int) {
    gInterruptRequested.store(true, std::memory_order_relaxed);
}

// Work shorter than kQuietWork shows no progress; longer work reports every
// kProgressInterval. An interrupt is looked for every kInterruptPoll.
constexpr std::chrono::seconds kQuietWork(1);
constexpr std::chrono::milliseconds kProgressInterval(500);
constexpr std::chrono::milliseconds kInterruptPoll(100);

std::string PlacementProgress(const TPlacementControl& control) {
    if (control.EstimatedSamples() == 0) return "composing the frame";
    return "placing streamlines, " + std::to_string(control.SamplesPlaced()) + " of about " +
           std::to_string(control.EstimatedSamples()) + " samples";
}

}  // namespace

void InterruptBatchOnSignals() {
    std::signal(SIGINT, RequestInterruptOnSignal);
    std::signal(SIGTERM, RequestInterruptOnSignal);
}

void RequestBatchInterrupt() { gInterruptRequested.store(true, std::memory_order_relaxed); }

void ClearBatchInterrupt() { gInterruptRequested.store(false, std::memory_order_relaxed); }

bool BatchInterruptRequested() { return gInterruptRequested.load(std::memory_order_relaxed); }

const std::atomic<bool>* BatchInterruptFlag() { return &gInterruptRequested; }

void TProgressLine::Show(const std::string& text) {
    FOut << '\r' << text;
    if (text.size() < FLength) FOut << std::string(FLength - text.size(), ' ');
    FLength = text.size();
    FOut << std::flush;
}

void TProgressLine::End() {
    if (FLength > 0) FOut << '\n';
    FLength = 0;
}

bool AwaitWatched(const std::function<bool(std::chrono::milliseconds)>& wait, TPlacementControl& control,
                  const std::function<void(const std::string&)>& report) {
    auto nextReport = std::chrono::steady_clock::now() + kQuietWork;
    while (!wait(kInterruptPoll)) {
        if (BatchInterruptRequested()) {
            control.Cancel();
        } else if (std::chrono::steady_clock::now() >= nextReport) {
            report(PlacementProgress(control));
            nextReport += kProgressInterval;
        }
    }
    return !BatchInterruptRequested();
}

std::optional<QImage> ComposeWatched(const TFrameRequest& request, const TFrameCaches& caches,
                                     const std::function<void(const std::string&)>& report) {
    TFrameJob job(request, caches);
    const bool finished =
        AwaitWatched([&](std::chrono::milliseconds timeout) { return job.WaitFor(timeout); }, *job.Control(), report);
    if (job.Error()) std::rethrow_exception(job.Error());
    if (!finished || job.Cancelled()) return std::nullopt;
    return job.Frame();
}
