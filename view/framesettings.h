#pragma once
// How a view draws: its display mode, colours and streamline parameters, as
// a window's menus set them and a frame request carries them.

#include <cstdint>
#include <optional>

#include "view/backgroundfield.h"
#include "view/colourmap.h"

enum class TDisplayMode { DataGrid, ArrowPlot, Euler, RungeKutta, Pathlines, Streaklines };

// Streamlines in the one streamline colour, not coloured by a field.
inline constexpr int32_t kPlainLines = -1;

inline bool IsStreamlineMode(TDisplayMode mode) {
    return mode == TDisplayMode::Euler || mode == TDisplayMode::RungeKutta;
}

// The modes that follow particles through the timesteps (streamlines/pathlines.h).
inline bool IsParticleMode(TDisplayMode mode) {
    return mode == TDisplayMode::Pathlines || mode == TDisplayMode::Streaklines;
}

// How a view draws: what a window's menu sets, with a new window's defaults.
struct TFrameSettings {
    TDisplayMode Mode = TDisplayMode::DataGrid;
    bool Background = false;           // colour the background by BackgroundField
    bool VariableArrowLength = true;
    bool GlyphMapping = false;
    TColor LowColor = kLimeColor;
    TColor MediumColor = kYellowColor;
    TColor HighColor = kRedColor;
    TColor ArrowColor = kBlackColor;
    TColor StreamlineColor = kBlackColor;
    float ArrowAreaSize = 20.0f;  // window pixels
    float Dt = 0.1f;              // grid units
    float DSep = 0.8f;
    float DTest = 0.5f;
    float GlyphSize = 0.3f;  // relative to dt
    int32_t BackgroundField = kFirstField;  // see view/backgroundfield.h
    // After the placement from one seed, further placements from seeds in
    // the regions its streamlines left empty.
    bool FillEmptyRegions = false;
    // Colour every background pixel by the field interpolated inside its
    // cell, instead of by the value at the cell's base grid point.
    bool SmoothBackground = false;
    // The colours of the background and its colour bar (view/colourmap.h).
    TColourMap ColourMap = TColourMap::Blend;
    // What colours the streamlines: kPlainLines, or a background field
    // (view/backgroundfield.h) through the colour map and the background's
    // scale (the field's own extent when the background shows another).
    int32_t LineColourField = kPlainLines;
    bool AntialiasLines = false;
    // A frame of axes round the grid with ticks in grid coordinates.
    bool Axes = false;
    float LineWidth = 1.0f;  // window pixels
    // A range the user fixed for the background's colours, over any held or
    // shown one: values beyond it take the colours of its ends.
    std::optional<TValueRange> FixedRange;
};
