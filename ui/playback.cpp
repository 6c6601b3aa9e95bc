#include "ui/playback.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

#include "ui/application.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;

}  // namespace

TPlayback::TPlayback(TSource source, int framesPerSecond, QObject* parent)
    : QObject(parent), FSource(std::move(source)) {
    FTimer.setTimerType(Qt::PreciseTimer);
    SetFramesPerSecond(framesPerSecond);
    // A failing timestep has stopped playback when its message is shown.
    connect(&FTimer, &QTimer::timeout, this, [this] { ReportFailures([&] { Tick(); }); });
}

TPlayback::~TPlayback() {
    DropPrefetch();
}

void TPlayback::SetFramesPerSecond(int framesPerSecond) {
    FTimer.setInterval(kMillisecondsPerSecond / std::max(framesPerSecond, 1));
}

void TPlayback::Play() {
    if (Playing() || FSource.Count() < 2) return;
    FTimer.start();
    const int next = FSource.Next(FSource.Position());
    if (next >= 0) Prefetch(next);
    emit PlayingChanged(true);
}

void TPlayback::Pause() {
    if (!Playing()) return;
    FTimer.stop();
    DropPrefetch();
    emit PlayingChanged(false);
}

void TPlayback::Toggle() {
    if (Playing())
        Pause();
    else
        Play();
}

void TPlayback::Tick() {
    // Showing a step waits for the windows' frames with the event loop
    // running, where the timer goes on firing: a step taken in there would
    // load a third timestep while the shown one and the one being shown are
    // both still held, and would supersede the frame being waited for. The
    // step under way finishes first; the timeouts meanwhile are dropped.
    if (FTicking) return;
    const QScopedValueRollback ticking(FTicking, true);
    const int next = FSource.Next(FSource.Position());
    if (next < 0) {
        Pause();
        return;
    }
    TDataSet data;
    try {
        data = Take(next);
    } catch (...) {
        Pause();
        throw;
    }
    FSource.Show(next, data);
    const int after = FSource.Next(next);
    if (Playing() && after >= 0) Prefetch(after);
}

void TPlayback::Prefetch(int position) {
    DropPrefetch();
    FPrefetchPosition = position;
    FPrefetchKey = FSource.Key(position);
    FPrefetch = std::async(std::launch::async, FSource.LoaderFor(position));
}

TDataSet TPlayback::Take(int position) {
    // A prefetch of other contents (another data set opened, the track bar
    // moved meanwhile) is dropped and the wanted timestep loaded now.
    if (!FPrefetch.valid() || FPrefetchPosition != position ||
        FPrefetchKey != FSource.Key(position)) {
        DropPrefetch();
        return FSource.LoaderFor(position)();
    }
    FPrefetchPosition = -1;
    return FPrefetch.get();  // rethrows what the worker raised
}

void TPlayback::DropPrefetch() {
    // Waits for a running load: its files and grid must outlive it.
    if (FPrefetch.valid()) FPrefetch.wait();
    FPrefetch = {};
    FPrefetchPosition = -1;
}
