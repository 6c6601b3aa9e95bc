#pragma once
// The netCDF-C library, opened on the first NetCDF file rather than when the
// program starts. Linking it pulls in HDF5, curl, GnuTLS, Kerberos and LDAP:
// some thirty libraries whose loading and relocation cost every start of the
// program about 8 ms, though most commands never read a NetCDF file.
//
// A process that has the library linked in already (the tests, a fuzzing
// build with its own instrumented netCDF-C) uses that copy.

#include <netcdf.h>

#define QUORVEL_NETCDF_FUNCTIONS(X)                                                             \
    X(nc_open) X(nc_close) X(nc_strerror) X(nc_free_string) X(nc_inq_att) X(nc_inq_dim)          \
    X(nc_inq_dimids) X(nc_inq_grp_full_ncid) X(nc_inq_grpname_full) X(nc_inq_grps)               \
    X(nc_inq_nvars) X(nc_inq_type) X(nc_inq_unlimdims) X(nc_inq_var) X(nc_inq_var_chunking)     \
    X(nc_inq_vardimid) X(nc_get_att_double) X(nc_get_att_string) X(nc_get_att_text)             \
    X(nc_get_var_chunk_cache) X(nc_set_var_chunk_cache) X(nc_get_vara_double)                   \
    X(nc_get_vara_float) X(nc_get_vara_text)

struct TNetCDFLibrary {
#define QUORVEL_NETCDF_POINTER(name) decltype(&::name) name = nullptr;
    QUORVEL_NETCDF_FUNCTIONS(QUORVEL_NETCDF_POINTER)
#undef QUORVEL_NETCDF_POINTER
};

// The library's functions, loaded on the first call. Raises EQuorvelError,
// naming what is missing, when the library cannot be loaded; later calls
// try again.
const TNetCDFLibrary& NetCDF();
