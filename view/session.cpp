#include "view/session.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "dataset/longitudewrap.h"

TSession::TSession(std::size_t keptTimestepBytes) : FKeptTimestepBytes(keptTimestepBytes) {}

void TSession::Subscribe(TListener listener) {
    FListeners.push_back(std::move(listener));
}

void TSession::Notify(TChange change) const {
    for (const TListener& listener : FListeners) listener(change);
}

void TSession::Open(std::shared_ptr<const TDataSource> source) {
    FSource = WrapLongitudes(std::move(source));
    FGrid = FSource->Grid();
    FSeries = TimeSeriesOf(FSource, FKeptTimestepBytes);
    const auto* files = FileSourceOf(FSource.get());
    // Refilled in place: the windows keep referring to it.
    FFileList = files ? files->Files() : std::vector<std::string>{};
    // With no timesteps the maximum -1 would lie below the minimum; the range stays.
    const std::size_t count = TimestepCount();
    if (count > 0) FMaximum = static_cast<int>(std::min<std::size_t>(count, INT_MAX)) - 1;
    // The windows hear of the new data set (its time series) before its
    // first timestep reaches them; a timestep that fails to load then rises
    // with the data set taken over.
    Notify(TChange::DataSet);
    if (FPosition > FMaximum) SelectTimestep(FMaximum);
}

void TSession::Close() {
    FFileList.clear();
    FFileList.shrink_to_fit();
    FSource.reset();
    FSeries.reset();
}

bool TSession::Reverse() const {
    const auto* files = FileSourceOf(FSource.get());
    return files && files->Reverse();
}

bool TSession::Hurricane() const {
    const auto* files = FileSourceOf(FSource.get());
    return files && files->Hurricane();
}

int TSession::ShownTimestep() const {
    return FPosition >= 0 && static_cast<std::size_t>(FPosition) < TimestepCount() ? FPosition : 0;
}

void TSession::SelectTimestep(int position) {
    if (position == FPosition) return;
    FPosition = position;
    // The windows have their new timestep before anyone hears the position
    // move, so that whoever follows the track bar finds them drawn; a load
    // that fails still leaves the position moved.
    try {
        if (position >= 0 && static_cast<std::size_t>(position) < TimestepCount()) {
            FData = LoadTimestep(position);
            Notify(TChange::Data);
        }
    } catch (...) {
        Notify(TChange::Position);
        throw;
    }
    Notify(TChange::Position);
}

void TSession::ShowTimestep(int position, TDataSet data) {
    FPosition = position;
    FData = std::move(data);
    Notify(TChange::Data);
    Notify(TChange::Position);
}

TDataSet TSession::LoadTimestep(int index) const {
    return LoadMeasuredTimestep(*FSource, static_cast<std::size_t>(index));
}

void TSession::SetPlaying(bool playing) {
    if (playing == FPlaying) return;
    FPlaying = playing;
    Notify(TChange::Playback);
}

void TSession::SetFramesPerSecond(int framesPerSecond) {
    const int clamped = std::clamp(framesPerSecond, kSlowestFramesPerSecond, kFastestFramesPerSecond);
    if (clamped == FFramesPerSecond) return;
    FFramesPerSecond = clamped;
    Notify(TChange::Playback);
}

void TSession::SetLoop(bool loop) {
    if (loop == FLoop) return;
    FLoop = loop;
    Notify(TChange::Playback);
}

int TSession::NextPosition(int position) const {
    const std::size_t count = TimestepCount();
    if (count == 0) return -1;
    if (position >= 0 && static_cast<std::size_t>(position) + 1 < count) return position + 1;
    return FLoop ? 0 : -1;
}
