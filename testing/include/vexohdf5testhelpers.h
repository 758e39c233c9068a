#ifndef VEXOHDF5TESTHELPERS_H
#define VEXOHDF5TESTHELPERS_H

// HDF5 files whose values lie partly in other files, made from sound files with HDF5's C API: a
// dataset rewritten with its values in an outside file, and links into other files; and datasets
// that declare values the file does not store. For the tests of the checks that refuse them (the
// test links HDF5).

#include <hdf5.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vexotest
{
  /** Where a rewritten dataset keeps its values. */
  enum class OutsideStorage
  {
    /** External raw storage (H5Pset_external): the raw bytes in the outside file. */
    ExternalRaw,
    /** A virtual dataset (H5Pset_virtual) drawing on the dataset "values" of the outside HDF5 file. */
    Virtual,
  };

  inline const char *OutsideStorageName(OutsideStorage storage) { return storage == OutsideStorage::ExternalRaw ? "external raw" : "virtual"; }

  /** Rewrites the dataset `name` of the HDF5 file `file` with the same type, shape and values, kept
   *  in the file `outside` (written here) as `storage` says. `outside` is named in the file as
   *  given; an absolute path is found from any working folder. */
  inline void MoveValuesOutside(const std::filesystem::path &file, const std::string &name, OutsideStorage storage,
                                const std::filesystem::path &outside)
  {
    const hid_t id = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(id, 0) << file;
    const hid_t dataset = H5Dopen2(id, name.c_str(), H5P_DEFAULT);
    ASSERT_GE(dataset, 0) << name;
    const hid_t type = H5Dget_type(dataset);
    const hid_t space = H5Dget_space(dataset);
    std::vector<char> values(H5Tget_size(type) * static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
    EXPECT_GE(H5Dread(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    H5Dclose(dataset);
    EXPECT_GE(H5Ldelete(id, name.c_str(), H5P_DEFAULT), 0);

    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    if (storage == OutsideStorage::ExternalRaw)
      EXPECT_GE(H5Pset_external(properties, outside.c_str(), 0, values.size()), 0);
    else
    {
      const hid_t source = H5Fcreate(outside.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
      const hid_t sourceValues = H5Dcreate2(source, "values", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      EXPECT_GE(H5Dwrite(sourceValues, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
      H5Dclose(sourceValues);
      EXPECT_GE(H5Fclose(source), 0);
      EXPECT_GE(H5Pset_virtual(properties, space, outside.c_str(), "values", space), 0);
    }
    const hid_t moved = H5Dcreate2(id, name.c_str(), type, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    EXPECT_GE(moved, 0) << name;
    if (storage == OutsideStorage::ExternalRaw)
      EXPECT_GE(H5Dwrite(moved, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    H5Dclose(moved);
    H5Pclose(properties);
    H5Sclose(space);
    H5Tclose(type);
    EXPECT_GE(H5Fclose(id), 0);
  }

  /** Rewrites the dataset `name` of the HDF5 file `file` as a chunked dataset of `count` elements
   *  (at least one) of its type in one dimension that stores no chunk: HDF5 gives its fill value
   *  for every one of them, and the file grows by a few hundred bytes whatever the count (from
   *  1024 on, in chunks of 1024). */
  inline void DeclareValuesWithoutStoringThem(const std::filesystem::path &file, const std::string &name, hsize_t count)
  {
    const hid_t id = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(id, 0) << file;
    const hid_t dataset = H5Dopen2(id, name.c_str(), H5P_DEFAULT);
    ASSERT_GE(dataset, 0) << name;
    const hid_t type = H5Dget_type(dataset);
    H5Dclose(dataset);
    EXPECT_GE(H5Ldelete(id, name.c_str(), H5P_DEFAULT), 0);
    const hsize_t dimensions[1] = {count}, chunk[1] = {std::min<hsize_t>(count, 1024)};
    const hid_t space = H5Screate_simple(1, dimensions, nullptr);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    EXPECT_GE(H5Pset_chunk(properties, 1, chunk), 0);
    const hid_t declared = H5Dcreate2(id, name.c_str(), type, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    EXPECT_GE(declared, 0) << name;
    H5Dclose(declared);
    H5Pclose(properties);
    H5Sclose(space);
    H5Tclose(type);
    EXPECT_GE(H5Fclose(id), 0);
  }
} // namespace vexotest

#endif
