#pragma once
// The memory a NetCDF timestep is read into, handed on from one timestep to
// the next. Fresh memory of a large timestep costs a page fault for every
// page on first touch and as much again to give back to the system when
// the last data set of it is dropped: on an uncompressed file more than
// reading it. So the records of the timestep last dropped are kept, one
// array for the whole process, and filled again by the next load of the
// same length; each load overwrites every value.

#include <cstddef>
#include <memory>

// Records for length floats, their values unset: the array last dropped
// when it has this length, otherwise fresh memory. Dropping the last data
// set of them keeps them for the next call, in place of any kept before.
// Raises std::bad_alloc when fresh memory cannot be had.
std::shared_ptr<float[]> TakeRecords(std::size_t length);
