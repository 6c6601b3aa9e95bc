#include "dataset/netcdf_records.h"

#include "dataset/timesteparrays.h"

std::shared_ptr<float[]> TakeRecords(std::size_t length) {
    // Never destroyed: a data set may be dropped while the program ends.
    static const std::shared_ptr<TTimestepArrays>& kept =
        *new std::shared_ptr<TTimestepArrays>(TTimestepArrays::KeepingTheLatest());
    return kept->Take(length);
}
