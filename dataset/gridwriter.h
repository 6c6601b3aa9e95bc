#pragma once
// Writes a data set in our own format: the grid file (40-byte header, then
// the points) and one headerless timestep file per timestep, so that any
// data source can be turned into files every version of the viewer reads.

#include <string>
#include <vector>

#include "dataset/datasource.h"

// The 40 header bytes for these six numbers. The timestep delta is written
// with the fewest decimals that read back as the same float; a negative or
// non-finite delta, which the header cannot hold, is written as 0. Raises
// when the numbers do not fit in 40 bytes.
std::string FormatGridHeader(const TGridHeader& header);

// Writes grid as a grid file; raises naming the file when it cannot be written.
void SaveGrid(const std::string& FileName, const TGridData& grid);
// Writes one timestep's values as a timestep file.
void SaveDataSet(const std::string& FileName, const TDataSet& data);

// The name of timestep index of a data set whose grid file is gridFileName:
// the grid file's name without extension, the index with at least `digits`
// digits, then ".dat" (flow.gri -> flow0007.dat).
std::string TimestepFileName(const std::string& gridFileName, std::size_t index, int digits);

// Writes source's grid to gridFileName and its timesteps beside it, one at a
// time, numbered from 0 with as many digits as the last index needs (at
// least four), so that their names sort in timestep order. The whole set is
// written under temporary names and renamed into place only when every file
// is complete: a failure, or an interrupt (CheckLoadStop), leaves an earlier
// set of these names as it was. Temporaries a killed conversion left behind
// are removed first. Returns the timestep files written.
std::vector<std::string> ConvertDataSource(const TDataSource& source, const std::string& gridFileName);
