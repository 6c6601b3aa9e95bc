#pragma once
// A small grid-file data set written into a scratch folder, for the tests of
// what reads one: 6 x 4 points and timesteps files named as the writer names
// them, in timestep order.

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/gridwriter.h"
#include "dataset/vis.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

struct TSmallFileDataSet {
    std::string GridFile;
    TGridData Grid;
    std::vector<std::string> Files;
};

inline TSmallFileDataSet WriteSmallFileDataSet(const TScratchFolder& folder, int32_t timesteps,
                                               float timestepDelta = TFieldOptions{}.TimestepDelta) {
    TFieldOptions options;
    options.DimX = 6;
    options.DimY = 4;
    options.Timesteps = timesteps;
    options.TimestepDelta = timestepDelta;
    TSmallFileDataSet set;
    set.GridFile = WriteDataSet(options, folder.File("flow"));
    set.Grid = LoadGrid(set.GridFile, false, false);
    for (int32_t k = 0; k < timesteps; ++k) set.Files.push_back(TimestepFileName(set.GridFile, k, 4));
    return set;
}
