#pragma once
// The background layer of a window's latest frame, kept with everything it
// was drawn from. A window draws frame after frame of the same timestep and
// view (every repaint places new streamlines from a new seed, a changed dSep
// or dt redraws), and the background, one colour worked out per grid point
// in sight, costs as much as the placement. A frame whose background would
// come out the same copies the kept pixels instead.
//
// Safe to use from the threads frames are composed on.

#include <QImage>

#include <cstdint>
#include <mutex>
#include <optional>

#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "view/backgroundfield.h"
#include "view/colourmap.h"

class TKeptBackground {
public:
    // Everything the background's pixels depend on. The grid and the
    // timestep are held (they share their arrays), so their addresses
    // cannot be taken by other arrays while they are kept.
    struct TKey {
        TGridData Grid;
        TDataSet Data;
        TMatrix3 GridToFrame;
        int32_t Width = 0, Height = 0;
        uint32_t Low = 0, Medium = 0, High = 0;
        int32_t Field = 0;
        bool Coloured = false;
        bool Smooth = false;
        TValueRange Scale;
        TColourMap Map = TColourMap::Blend;
        bool Fixed = false;  // Scale is a fixed range: values beyond it take its ends' colours

        bool SameAs(const TKey& other) const;
    };

    // Copies the kept layer into Bitmap (of the key's size) when it was
    // drawn from Key; false, and Bitmap untouched, otherwise.
    bool CopyTo(const TKey& Key, QImage& Bitmap) const;
    void Keep(TKey Key, const QImage& Bitmap);

private:
    mutable std::mutex FLock;
    std::optional<TKey> FKey;  // guarded by FLock, with FLayer
    QImage FLayer;
};
