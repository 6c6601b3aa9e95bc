#pragma once
// A frame request over a generated field, as a window builds one: the grid
// surveyed, fitted to W x H at supersampling 1, the background switched on.

#include <cstdint>

#include "tools/fields.h"
#include "view/framerequest.h"

inline TFrameRequest FieldFrameRequest(const TFieldData& field, TDisplayMode mode, int32_t width, int32_t height) {
    TFrameRequest request;
    request.Grid = field.Grid;
    request.Data = field.Data;
    request.Survey = SurveyGrid(field.Grid);
    request.GridSet = true;
    request.View.PlaceGrid(request.Grid);
    request.View.Fit(width, height, 1);
    request.Ranges.Update(request.Grid, request.Data);
    request.Settings.Background = true;
    request.Settings.Mode = mode;
    return request;
}
