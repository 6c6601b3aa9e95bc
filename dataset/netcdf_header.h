#pragma once
// The header of a classic NetCDF file (CDF-1, 64-bit offset CDF-2 and 64-bit
// data CDF-5), walked before the library opens the file. The library takes
// the header's counts and lengths on trust: a name longer than it allows, a
// length read as negative or a count far beyond the file's size makes it
// copy past its buffers or allocate gigabytes. The walk checks each of them
// against the bytes the file holds, and keeps where each variable's data
// lie, so that data the header declares but the file never received can be
// told from data that were written.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Where one variable's values lie in the file.
struct TClassicVariable {
    uint64_t Begin = 0;       // offset of its first value (of its first record)
    uint64_t Size = 0;        // bytes of its values (of one record)
    bool Record = false;      // along the unlimited dimension
};

struct TClassicLayout {
    uint64_t FileSize = 0;
    uint64_t Records = 0;      // as the header declares them
    uint64_t RecordSize = 0;   // bytes of one record of every record variable
    std::map<std::string, TClassicVariable> Variables;

    // The records the file holds completely, at most those declared.
    uint64_t WrittenRecords() const;
    // Whether every value of variable name (in every written record) lies
    // inside the file; false for a name the header does not hold.
    bool Written(const std::string& name) const;
};

// Walks the header of fileName when it starts like a classic NetCDF file;
// nullopt for any other file (netCDF-4 among them). Raises EQuorvelError
// naming the file and what is damaged.
std::optional<TClassicLayout> ReadClassicLayout(const std::string& fileName);
