#pragma once
// The frames capture writes: one per timestep of a span, composed by up to
// --jobs frames at once and written (or added to the video) in timestep
// order, so that a failure or an interrupt leaves the frames before it and
// none after.

#include <QString>

#include "dataset/datasource.h"
#include "ui/batchwatch.h"
#include "ui/commandoptions.h"
#include "ui/videofile.h"
#include "view/framerequest.h"

// The timesteps a capture writes: First up to, not including, End.
struct TFrameSpan {
    int First = 0;
    int End = 0;
    int Count() const { return End - First; }
};

// How many frames a capture composes at once: --jobs, one per core when not
// given, and one for a coherent animation, whose frames follow each other.
int JobsOf(const TCommandLine& command);

// One frame per timestep of span into capture's folder (frames named by
// CaptureFileName with suffix), or into video when it is not null; with an
// export file, one streamline file per frame. request holds the view; frames
// that depend on the timesteps before them get their timestep here, request
// following the timesteps from the first. Reports on line; raises
// EInterrupted, naming what was written, when interrupted.
void WriteTimeline(TFrameRequest& request, const TCommandLine& command, const TDataSource& source,
                   TFrameSpan span, const QString& suffix, TProgressLine& line, TVideoFile* video);
