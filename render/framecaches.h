#pragma once
// What a window (or a series of frames) keeps from one frame to the next and
// hands to the renderer beside each frame request: none of it changes what
// a frame shows, only how soon it is drawn and where its streamlines go.
// A request is a plain value of what the picture depends on; these are the
// renderer's own, shared by the frames of one window, and safe to use from
// the threads frames are composed on. Any of them may be null.

#include <memory>

#include "render/keptbackground.h"
#include "streamlines/ess.h"
#include "view/streamlineexport.h"

struct TFrameCaches {
    // The background layer of the latest frame; null: every frame draws its background.
    std::shared_ptr<TKeptBackground> KeptBackground = nullptr;
    // Where a streamline frame leaves the placement it drew (and a frame of
    // any other mode leaves none), for the window or command that asked for
    // it to read afterwards; null: nowhere.
    std::shared_ptr<TPlacedStreamlines> Placed = nullptr;
    // Placement memory handed from placement to placement; null: each
    // placement allocates its own.
    std::shared_ptr<TPlacementMemoryPool> PlacementMemory = nullptr;
};
