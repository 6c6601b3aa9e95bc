#pragma once
// Writes small NetCDF files from a description held in memory, for fixtures
// whose values come from a formula rather than from a CDL table: the
// dimensions, and each variable with its dimensions, text attributes and
// values (in the variable's storage order). Variables may sit in a group
// ("ocean/surface"), which makes the file netCDF-4.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TNcVariableSpec {
    std::string Name;
    std::vector<std::string> Dims;
    std::vector<std::pair<std::string, std::string>> Texts;  // attribute name, text
    std::vector<double> Values;
    nc_type Type = NC_DOUBLE;
    std::string Group;  // "" for the root group
    // Stored with a checksum in chunks of one index of its first dimension,
    // which makes the file netCDF-4.
    bool Checksummed = false;
};

struct TNcFileContents {
    std::vector<std::pair<std::string, std::size_t>> Dims;  // every dimension lives in the root group
    std::vector<TNcVariableSpec> Variables;

    TNcVariableSpec& Add(std::string name, std::vector<std::string> dims, std::vector<double> values,
                         std::vector<std::pair<std::string, std::string>> texts = {}) {
        Variables.push_back({std::move(name), std::move(dims), std::move(texts), std::move(values), NC_DOUBLE, "", false});
        return Variables.back();
    }
};

namespace netcdf_writer {

inline void Expect(int status, const std::string& what) {
    ASSERT_EQ(status, NC_NOERR) << what << ": " << nc_strerror(status);
}

inline int GroupOf(int file, const std::string& path, std::map<std::string, int>& groups) {
    if (path.empty()) return file;
    if (const auto known = groups.find(path); known != groups.end()) return known->second;
    const std::size_t slash = path.rfind('/');
    const int parent = slash == std::string::npos ? file : GroupOf(file, path.substr(0, slash), groups);
    int group = -1;
    Expect(nc_def_grp(parent, path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), &group), path);
    return groups[path] = group;
}

}  // namespace netcdf_writer

inline void WriteNetCDF(const std::string& path, const TNcFileContents& contents) {
    using netcdf_writer::Expect;
    bool grouped = false;
    for (const TNcVariableSpec& var : contents.Variables) grouped = grouped || !var.Group.empty() || var.Checksummed;
    int file = -1;
    Expect(nc_create(path.c_str(), NC_CLOBBER | (grouped ? NC_NETCDF4 : 0), &file), path);
    std::map<std::string, int> dims;
    for (const auto& [name, length] : contents.Dims) Expect(nc_def_dim(file, name.c_str(), length, &dims[name]), name);
    std::map<std::string, int> groups;
    std::vector<std::pair<int, int>> ids;  // group, variable
    for (const TNcVariableSpec& var : contents.Variables) {
        const int group = netcdf_writer::GroupOf(file, var.Group, groups);
        std::vector<int> dimIds;
        std::vector<std::size_t> lengths;
        std::size_t count = 1;
        for (const std::string& dim : var.Dims) {
            dimIds.push_back(dims.at(dim));
            lengths.push_back(
                std::find_if(contents.Dims.begin(), contents.Dims.end(), [&](const auto& d) { return d.first == dim; })
                    ->second);
            count *= lengths.back();
        }
        ASSERT_EQ(var.Values.size(), count) << "values of " << var.Name;
        int id = -1;
        Expect(nc_def_var(group, var.Name.c_str(), var.Type, static_cast<int>(dimIds.size()), dimIds.data(), &id),
               var.Name);
        for (const auto& [attribute, text] : var.Texts)
            Expect(nc_put_att_text(group, id, attribute.c_str(), text.size(), text.c_str()), attribute);
        if (var.Checksummed && !lengths.empty()) {
            lengths.front() = 1;
            Expect(nc_def_var_chunking(group, id, NC_CHUNKED, lengths.data()), var.Name);
            Expect(nc_def_var_fletcher32(group, id, NC_FLETCHER32), var.Name);
        }
        ids.emplace_back(group, id);
    }
    Expect(nc_enddef(file), path);
    for (std::size_t k = 0; k < contents.Variables.size(); ++k)
        Expect(nc_put_var_double(ids[k].first, ids[k].second, contents.Variables[k].Values.data()),
               contents.Variables[k].Name);
    Expect(nc_close(file), path);
}
