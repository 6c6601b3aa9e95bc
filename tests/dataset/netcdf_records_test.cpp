// The records a NetCDF timestep is read into: the array of the timestep
// last dropped serves the next one of its length, and never one still held.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "dataset/netcdf_records.h"

namespace {

constexpr std::size_t kLength = 1000;

TEST(NetCDFRecords, TheArrayLastDroppedServesTheNextTimestep) {
    std::shared_ptr<float[]> first = TakeRecords(kLength);
    const float* const memory = first.get();
    first.reset();
    EXPECT_EQ(TakeRecords(kLength).get(), memory);
}

TEST(NetCDFRecords, AnArrayStillHeldIsNeverHandedOut) {
    std::shared_ptr<float[]> dropped = TakeRecords(kLength);
    const std::shared_ptr<float[]> held = TakeRecords(kLength);
    const std::shared_ptr<float[]> copy = held;  // a second holder
    dropped.reset();
    const std::shared_ptr<float[]> next = TakeRecords(kLength);
    const std::shared_ptr<float[]> after = TakeRecords(kLength);
    EXPECT_NE(next.get(), held.get());
    EXPECT_NE(after.get(), held.get());
    EXPECT_NE(after.get(), next.get());
}

// A shorter array kept is not handed out for a longer timestep: every value
// of the longer one can be written (the sanitizers watch the bounds).
TEST(NetCDFRecords, AnotherLengthGetsMemoryOfItsOwnLength) {
    TakeRecords(kLength / 10).reset();
    const std::shared_ptr<float[]> longer = TakeRecords(kLength);
    for (std::size_t k = 0; k < kLength; ++k) longer[k] = static_cast<float>(k);
    EXPECT_EQ(longer[kLength - 1], static_cast<float>(kLength - 1));
}

}  // namespace
