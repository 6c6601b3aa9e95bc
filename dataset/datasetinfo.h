#pragma once
// A data set described in words, as `quorvel info` prints it: its files,
// the grid's size and kind, the velocity, every additional field with its
// long name and units, the levels, the notes of how it was read (the level
// chosen, a rotation of the velocity) and the time of every timestep.

#include <string>

#include "dataset/datasource.h"

// Lines ending in '\n'.
std::string DescribeDataSet(const TDataSource& source);
