/*
 * Guards the loading of a random forest stored as HDF5, so that vigra's import and later walks
 * over the trees meet only data of the shape they assume. The work has two halves: ForestFile
 * judges links, types, shapes and field values on disk, and CheckImportedTrees then judges the
 * arrays the import built from them. CheckBeforeImport has to run before the import, and the count
 * of tree groups it returns is handed to CheckImportedTrees afterwards. The optional extras (depth
 * limit, tree weights, item list) are read separately and come back empty when absent. A problem
 * found on the way is thrown as an exception with the reason, while LooksLikeForestFile only
 * answers yes or no.
 */
#include "vexoforestfilecheck.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "vexoexception.h"
#include "vexohdf5filechecks.h"
#include "vexoregularfile.h"

namespace vexo
{
  namespace detail
  {
    namespace
    {
      namespace names = ForestFileNames;

      constexpr const char *VersionAttribute = "vigra_random_forest_version";

      // One entry of a group listing. The link type is kept next to the name so that HardLinksOf
      // can judge the link without opening its target.
      struct Link
      {
        std::string name;
        H5L_type_t type;
      };

      // Callback for H5Literate, which passes its last argument through as `links`. Returning 0
      // continues the iteration; a positive value would end it early and leave the list
      // incomplete, and a negative one would report failure.
      herr_t CollectLink(hid_t, const char *name, const H5L_info_t *info, void *links)
      {
        static_cast<std::vector<Link> *>(links)->push_back({name, info->type});
        return 0;
      }

      /** The links of a group, refused unless all are hard links: vigra's listing opens what the
       *  links point to, which for a soft or external link may be anything, another file included. */
      std::vector<Link> HardLinksOf(hid_t group, const std::string &where)
      {
        std::vector<Link> links;
        // The group is listed completely before a link is judged, in order of name, so the first
        // offending name in that order is the one reported.
        if (H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, nullptr, &CollectLink, &links) < 0)
          vexoThrow() << "the group \"" << where << "\" cannot be listed";
        for (const Link &link : links)
          if (link.type != H5L_TYPE_HARD)
            vexoThrow() << "\"" << link.name << "\" in the group \"" << where << "\" is a soft or external link; only hard links are read";
        return links;
      }

      // A linear search over a listing already taken, so asking for a name needs no further call
      // to HDF5. The comparison is exact and case-sensitive.
      bool Holds(const std::vector<Link> &links, const std::string &name)
      {
        for (const Link &link : links)
          if (link.name == name)
            return true;
        return false;
      }

      /** The type of the object a hard link leads to (group, dataset, named datatype). */
      H5I_type_t ObjectType(hid_t group, const std::string &name, const std::string &where)
      {
        // H5Oopen accepts a group, dataset or named datatype alike, so the kind can be asked
        // before one of the specific open calls is used. The handle closes itself on return, also
        // when the throw below is taken.
        HDF5Id object(H5Oopen(group, name.c_str(), H5P_DEFAULT), &H5Oclose);
        if (!object.IsValid())
          vexoThrow() << "\"" << name << "\" in the group \"" << where << "\" cannot be opened";
        return H5Iget_type(object.Get());
      }

      // What ShapeOf learns about a dataset without reading its values. The callers compare it
      // with the layout they expect before they read.
      struct DatasetShape
      {
        H5T_class_t typeClass = H5T_NO_CLASS;
        std::vector<hsize_t> dimensions;
        // The product of the dimensions: [1, 50] gives 50, a scalar with no dimensions gives 1,
        // and an extent of zero gives 0. Callers therefore test for 0 before they read element 0.
        hsize_t elements = 0;
      };

      /** Type class and dimensions of a dataset, refused when it declares more elements than the file
       *  has bytes: readers size their arrays from this declaration. */
      DatasetShape ShapeOf(hid_t dataset, const std::string &where, hsize_t fileSize)
      {
        DatasetShape shape;
        HDF5Id type(H5Dget_type(dataset), &H5Tclose);
        HDF5Id space(H5Dget_space(dataset), &H5Sclose);
        if (!type.IsValid() || !space.IsValid())
          vexoThrow() << "the type or shape of \"" << where << "\" cannot be read";
        shape.typeClass = H5Tget_class(type.Get());
        const int rank = H5Sget_simple_extent_ndims(space.Get());
        if (rank < 0)
          vexoThrow() << "the shape of \"" << where << "\" cannot be read";
        // A scalar dataset has rank 0 and leaves the vector empty, so callers must look at
        // dimensions.size() before they index it.
        shape.dimensions.resize(static_cast<std::size_t>(rank));
        if (rank > 0 && H5Sget_simple_extent_dims(space.Get(), shape.dimensions.data(), nullptr) < 0)
          vexoThrow() << "the shape of \"" << where << "\" cannot be read";
        const hssize_t elements = H5Sget_simple_extent_npoints(space.Get());
        if (elements < 0)
          vexoThrow() << "the shape of \"" << where << "\" cannot be read";
        shape.elements = static_cast<hsize_t>(elements);
        // Elements are compared with bytes, whatever the element size. In a file of 4096 bytes a
        // dataset declaring 5000 elements is refused, also when it is compressed or was never
        // fully written; one declaring 4096 passes here.
        if (shape.elements > fileSize)
          vexoThrow() << "\"" << where << "\" declares " << shape.elements << " elements, more than the file's " << fileSize << " bytes";
        return shape;
      }

      // Strings, enumerations, compounds and the other HDF5 classes are no numbers here, even
      // where an enumeration is stored as integers.
      bool IsNumber(H5T_class_t typeClass) { return typeClass == H5T_INTEGER || typeClass == H5T_FLOAT; }

      /** Element 0 of a numeric dataset as a double. */
      double FirstElement(hid_t dataset, const std::string &where)
      {
        // The selection below has a single coordinate, so the dataset must have rank 1 and at
        // least one element. Both callers check this with ShapeOf first.
        HDF5Id fileSpace(H5Dget_space(dataset), &H5Sclose);
        const hsize_t start[1] = {0};
        const hsize_t count[1] = {1};
        HDF5Id memorySpace(H5Screate_simple(1, count, nullptr), &H5Sclose);
        double value = 0.0;
        // The handles are tested before the calls that use them, as || stops at the first failure.
        // Only one element is transferred however long the dataset is, and HDF5 converts it from
        // the stored number type to double.
        if (!fileSpace.IsValid() || !memorySpace.IsValid() ||
            H5Sselect_hyperslab(fileSpace.Get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
            H5Dread(dataset, H5T_NATIVE_DOUBLE, memorySpace.Get(), fileSpace.Get(), H5P_DEFAULT, &value) < 0)
          vexoThrow() << "\"" << where << "\" cannot be read";
        return value;
      }

      /** How vigra turns an option or problem field into its own type. */
      enum class FieldKind
      {
        Number, // double
        Integer, // cast to int
        Flag, // compared with 0
        OptionTag, // cast to vigra's RF_OptionTag
        ProblemType // cast to vigra's Problem_t
      };

      // Ties a dataset name to the conversion its value must survive. CheckFieldGroup uses a table
      // of these both for the range test and for finding missing fields.
      struct FieldRule
      {
        const char *name;
        FieldKind kind;
      };

      // The fields vigra's import takes element 0 of, without checking that there is one.
      const FieldRule OptionFields[] = {
        {"training_set_proportion_", FieldKind::Number}, {"training_set_size_", FieldKind::Integer},
        {"mtry_", FieldKind::Integer},                    {"tree_count_", FieldKind::Integer},
        {"min_split_node_size_", FieldKind::Integer},     {"sample_with_replacement_", FieldKind::Flag},
        {"prepare_online_learning_", FieldKind::Flag},    {"predict_weighted_", FieldKind::Flag},
        {"training_set_calc_switch_", FieldKind::OptionTag}, {"stratification_method_", FieldKind::OptionTag},
        {"mtry_switch_", FieldKind::OptionTag},
      };
      // The class labels are not in this table: they are an array rather than a single value, and
      // CheckFieldGroup handles them through `withLabels`.
      const FieldRule ProblemFields[] = {
        {"column_count_", FieldKind::Integer},   {"class_count_", FieldKind::Integer}, {"row_count_", FieldKind::Integer},
        {"actual_mtry_", FieldKind::Integer},    {"actual_msample_", FieldKind::Integer}, {"problem_type_", FieldKind::ProblemType},
        {"is_weighted_", FieldKind::Integer},    {"used_", FieldKind::Integer},         {"precision_", FieldKind::Number},
        {"response_size_", FieldKind::Integer},
      };

      // Tells whether converting the value to the field's target type is well defined. In C++ a
      // cast from a double outside the range of int is undefined, so this has to be answered
      // before the import casts.
      bool Fits(double value, FieldKind kind)
      {
        switch (kind)
        {
          // A comparison with 0 is defined for any double, NaN included, so there is nothing to
          // refuse.
          case FieldKind::Flag:
            return true;
          case FieldKind::Number:
            return std::isfinite(value);
          case FieldKind::Integer:
            // The cast drops the fraction, so the limits are exclusive and lie one beyond those of
            // int. With a 32-bit int, 2147483647.5 is accepted because it becomes 2147483647,
            // while 2147483648.0 is refused.
            return std::isfinite(value) && value > std::numeric_limits<int>::min() - 1.0 && value < std::numeric_limits<int>::max() + 1.0;
          case FieldKind::OptionTag:
            // NaN fails the first comparison and infinity the second, so no separate finiteness
            // test is needed. A fraction above the last tag still passes, since the cast truncates
            // it to that tag.
            return value >= vigra::RF_EQUAL && value < vigra::RF_ALL + 1.0;
          case FieldKind::ProblemType:
            return value >= vigra::REGRESSION && value < vigra::CHECKLATER + 1.0;
        }
        // Reached only for a kind that is none of the enumerators; such a value is refused. A new
        // kind needs its own case above, or its fields will be rejected.
        return false;
      }

      /** An options group of the import: datasets only (vigra reads every one of them as numbers),
       *  each of rank 1 with at least one element; the listed fields present and in range. */
      void CheckFieldGroup(hid_t file, const char *group, const FieldRule *rules, std::size_t ruleCount, bool withLabels, hsize_t fileSize)
      {
        HDF5Id handle(H5Gopen2(file, group, H5P_DEFAULT), &H5Gclose);
        if (!handle.IsValid())
          vexoThrow() << "the group \"" << group << "\" cannot be opened";
        const std::vector<Link> links = HardLinksOf(handle.Get(), group);
        // The first pass goes over what the group contains, listed in the rules or not. The second
        // pass below goes over the rules, because a missing field cannot show up in the first.
        for (const Link &link : links)
        {
          const std::string where = std::string(group) + "/" + link.name;
          // The kind is settled before H5Dopen2, so that a nested group is reported as what it is
          // and not as a dataset that cannot be opened.
          if (ObjectType(handle.Get(), link.name, group) != H5I_DATASET)
            vexoThrow() << "\"" << where << "\" is not a dataset";
          HDF5Id dataset(H5Dopen2(handle.Get(), link.name.c_str(), H5P_DEFAULT), &H5Dclose);
          if (!dataset.IsValid())
            vexoThrow() << "\"" << where << "\" cannot be opened";
          const DatasetShape shape = ShapeOf(dataset.Get(), where, fileSize);
          // This must stay ahead of the range test below: FirstElement relies on rank 1 and on
          // element 0 being there.
          if (!IsNumber(shape.typeClass) || shape.dimensions.size() != 1 || shape.elements == 0)
            vexoThrow() << "\"" << where << "\" must hold at least one number in one dimension";
          if (withLabels && link.name == "labels" && shape.typeClass != H5T_INTEGER)
            vexoThrow() << "\"" << where << "\" must hold integer labels";
          // A name that matches no rule gets no range test, only the shape test above. The &&
          // order means a value is read only for a matching name.
          for (std::size_t r = 0; r < ruleCount; ++r)
            if (link.name == rules[r].name && !Fits(FirstElement(dataset.Get(), where), rules[r].kind))
              vexoThrow() << "the value of \"" << where << "\" is out of range";
        }
        for (std::size_t r = 0; r < ruleCount; ++r)
          if (!Holds(links, rules[r].name))
            vexoThrow() << "\"" << group << "/" << rules[r].name << "\" is missing";
        if (withLabels && !Holds(links, "labels"))
          vexoThrow() << "\"" << group << "/labels\" is missing";
      }

      /** A tree group: "topology" integers and "parameters" floating-point numbers, rank 1. */
      void CheckTreeGroup(hid_t file, const std::string &group, hsize_t fileSize)
      {
        HDF5Id handle(H5Gopen2(file, group.c_str(), H5P_DEFAULT), &H5Gclose);
        if (!handle.IsValid())
          vexoThrow() << "the tree group \"" << group << "\" cannot be opened";
        // The links of the group are all judged, but of its contents only the two arrays below are
        // required and examined.
        const std::vector<Link> links = HardLinksOf(handle.Get(), group);
        const struct
        {
          const char *name;
          H5T_class_t typeClass;
        } arrays[] = {{"topology", H5T_INTEGER}, {"parameters", H5T_FLOAT}};
        for (const auto &array : arrays)
        {
          const std::string where = group + "/" + array.name;
          // Holds comes first so that an absent array gets this message; ObjectType alone would
          // throw that it cannot be opened.
          if (!Holds(links, array.name) || ObjectType(handle.Get(), array.name, group) != H5I_DATASET)
            vexoThrow() << "the tree group \"" << group << "\" has no dataset \"" << array.name << "\"";
          HDF5Id dataset(H5Dopen2(handle.Get(), array.name, H5P_DEFAULT), &H5Dclose);
          if (!dataset.IsValid())
            vexoThrow() << "\"" << where << "\" cannot be opened";
          const DatasetShape shape = ShapeOf(dataset.Get(), where, fileSize);
          // Only class and shape are judged here. Whether the numbers form a proper tree is left
          // to CheckImportedTrees, once they are in memory.
          if (shape.typeClass != array.typeClass || shape.dimensions.size() != 1 || shape.elements == 0)
            vexoThrow() << "\"" << where << "\" must hold " << (array.typeClass == H5T_INTEGER ? "integers" : "floating-point numbers")
                        << " in one dimension";
        }
      }

      // The attribute is optional: a file without it passes. When present it must be a single
      // integer or floating-point number; its value is not judged here.
      void CheckVersionAttribute(hid_t file)
      {
        // H5Aexists has three outcomes: negative for an error, zero for absent, positive for
        // present. Testing it as a bool would take an error for presence.
        const htri_t exists = H5Aexists(file, VersionAttribute);
        if (exists < 0)
          vexoThrow() << "the attributes of the root group cannot be read";
        if (exists == 0)
          return;
        HDF5Id attribute(H5Aopen(file, VersionAttribute, H5P_DEFAULT), &H5Aclose);
        if (!attribute.IsValid())
          vexoThrow() << "the attribute \"" << VersionAttribute << "\" cannot be opened";
        HDF5Id type(H5Aget_type(attribute.Get()), &H5Tclose);
        HDF5Id space(H5Aget_space(attribute.Get()), &H5Sclose);
        if (!type.IsValid() || !space.IsValid() || !IsNumber(H5Tget_class(type.Get())) || H5Sget_simple_extent_npoints(space.Get()) != 1)
          vexoThrow() << "the attribute \"" << VersionAttribute << "\" must be one number";
      }

      /** A dataset of an optional group that may be absent, open while `keep` lives. */
      struct OptionalDataset
      {
        // Borrowed from the caller's `keep` vector, which closes it. This struct must not outlive
        // that vector, nor close the id itself.
        hid_t id;
        std::string where;
        DatasetShape shape;
      };

      // Absence and damage are kept apart: a missing group or a missing dataset gives an empty
      // result, while one of the wrong kind, or one that cannot be opened, throws. The caller must
      // still check type class and dimensions for its own use.
      std::optional<OptionalDataset> OpenOptionalDataset(hid_t file, hsize_t fileSize, const char *group, const char *name,
                                                         std::vector<HDF5Id> &keep)
      {
        if (!Holds(HardLinksOf(file, "/"), group))
          return std::nullopt;
        if (ObjectType(file, group, "/") != H5I_GROUP)
          vexoThrow() << "\"" << group << "\" is not a group";
        keep.emplace_back(H5Gopen2(file, group, H5P_DEFAULT), &H5Gclose);
        if (!keep.back().IsValid())
          vexoThrow() << "the group \"" << group << "\" cannot be opened";
        // The raw id is taken by value because the second emplace_back below may reallocate the
        // vector, which would leave a reference to its last element dangling.
        const hid_t handle = keep.back().Get();
        if (!Holds(HardLinksOf(handle, group), name))
          return std::nullopt;
        const std::string where = std::string(group) + "/" + name;
        if (ObjectType(handle, name, group) != H5I_DATASET)
          vexoThrow() << "\"" << where << "\" is not a dataset";
        keep.emplace_back(H5Dopen2(handle, name, H5P_DEFAULT), &H5Dclose);
        if (!keep.back().IsValid())
          vexoThrow() << "\"" << where << "\" cannot be opened";
        return OptionalDataset{keep.back().Get(), where, ShapeOf(keep.back().Get(), where, fileSize)};
      }

      /** The groups the import lists (and "_vexoOptions", which the file's own fields read) hold
       *  only hard links; before any value is read, so that such a link is refused as before the
       *  walk over every dataset. */
      void CheckLinksOfReadGroups(hid_t file, const std::vector<Link> &rootLinks)
      {
        for (const Link &link : rootLinks)
        {
          // Names without a leading underscore are tree groups; of the others only three are read.
          // So "Tree_0" and "_options" are examined, while a group named "_notes" is passed over
          // with whatever links it holds.
          const bool read = link.name.front() != '_' || link.name == names::Options || link.name == names::ExtParam ||
                            link.name == names::VexoOptions;
          if (!read || ObjectType(file, link.name, "/") != H5I_GROUP)
            continue;
          HDF5Id group(H5Gopen2(file, link.name.c_str(), H5P_DEFAULT), &H5Gclose);
          if (!group.IsValid())
            vexoThrow() << "the group \"" << link.name << "\" cannot be opened";
          // Called only for its refusal; the listing itself is dropped and taken again by the
          // checks that need it.
          HardLinksOf(group.Get(), link.name);
        }
      }

      /** HDF5 opens the file by name, and would wait on a named pipe for ever. */
      hid_t OpenHDF5File(const std::string &path)
      {
        // Must come before H5Fopen, which would otherwise already be waiting. The text returned is
        // empty when there is no problem, and otherwise continues the sentence begun with "it".
        const std::string problem = RegularFileProblem(path);
        if (!problem.empty())
          vexoThrow() << "it " << problem;
        return H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
      }
    } // namespace

    // Members are built in the order of their declaration, so m_Quiet exists before the file is
    // opened and is destroyed after it is closed. Keep that order in the class.
    ForestFile::ForestFile(const std::string &path) : m_Path(path), m_File(OpenHDF5File(path), &H5Fclose)
    {
      if (!m_File.IsValid())
        vexoThrow() << "it is not an HDF5 file, or it is damaged or cannot be opened";
      // The size is taken once and serves all later checks as the upper bound for declared element
      // counts.
      if (H5Fget_filesize(m_File.Get(), &m_FileSize) < 0)
        vexoThrow() << "its size cannot be read";
    }

    // The order matters: links first, then the storage of the datasets, then values and shapes.
    // Each step relies on the earlier ones, so a new check that reads values belongs after the
    // self-containment test.
    int ForestFile::CheckBeforeImport() const
    {
      const hid_t file = m_File.Get();
      CheckVersionAttribute(file);
      const std::vector<Link> links = HardLinksOf(file, "/");
      for (const char *group : {names::Options, names::ExtParam})
        if (!Holds(links, group) || ObjectType(file, group, "/") != H5I_GROUP)
          vexoThrow() << "the group \"" << group << "\" is missing";
      CheckLinksOfReadGroups(file, links);
      // HDF5 would read the values of a dataset stored elsewhere from that file, a named pipe too.
      try
      {
        imagefilechecks::CheckHdf5FileSelfContained(m_Path);
      }
      catch (const imagefilechecks::CheckFailure &refusal)
      {
        // Translated so that callers have a single exception type to catch, whichever helper
        // refused the file.
        vexoThrow() << refusal.what();
      }
      // The first step that reads dataset values.
      CheckFieldGroup(file, names::Options, OptionFields, std::size(OptionFields), false, m_FileSize);
      CheckFieldGroup(file, names::ExtParam, ProblemFields, std::size(ProblemFields), true, m_FileSize);
      int treeGroups = 0;
      // Datasets in the root group are skipped and not counted. A file with "_options",
      // "_ext_param", "Tree_0" and "Tree_1" gives 2; one without tree groups gives 0, which
      // CheckImportedTrees later refuses.
      for (const Link &link : links)
        if (link.name.front() != '_' && ObjectType(file, link.name, "/") == H5I_GROUP)
        {
          CheckTreeGroup(file, link.name, m_FileSize);
          ++treeGroups;
        }
      return treeGroups;
    }

    std::optional<int> ForestFile::ReadMaximumTreeDepth() const
    {
      // Holds the group and dataset handles open until the function returns; it has to be declared
      // before `dataset`, which refers to them.
      std::vector<HDF5Id> keep;
      const std::optional<OptionalDataset> dataset = OpenOptionalDataset(m_File.Get(), m_FileSize, names::ExtParam, names::MaxTreeDepth, keep);
      if (!dataset)
        return std::nullopt;
      if (!IsNumber(dataset->shape.typeClass) || dataset->shape.dimensions.size() != 1 || dataset->shape.elements == 0)
        vexoThrow() << "\"" << dataset->where << "\" must hold one number";
      const double depth = FirstElement(dataset->id, dataset->where);
      // A depth stored as 7.0 is accepted and 7.5 refused, as it differs from its floor. Fits
      // comes first, so NaN, infinity and numbers too large for the cast below never get that far.
      if (!Fits(depth, FieldKind::Integer) || depth != std::floor(depth))
        vexoThrow() << "\"" << dataset->where << "\" holds " << depth << ", which is no tree depth";
      return static_cast<int>(depth);
    }

    std::optional<Eigen::MatrixXd> ForestFile::ReadTreeWeights(int trees) const
    {
      std::vector<HDF5Id> keep;
      const std::optional<OptionalDataset> dataset = OpenOptionalDataset(m_File.Get(), m_FileSize, names::VexoOptions, names::TreeWeights, keep);
      if (!dataset)
        return std::nullopt;
      const DatasetShape &shape = dataset->shape;
      // The number of dimensions is tested before they are indexed. For 10 trees the shape has to
      // be exactly [1, 10]; this also guarantees that the read below fills the matrix without
      // running past its end.
      if (!IsNumber(shape.typeClass) || shape.dimensions.size() != 2 || shape.dimensions[0] != 1 ||
          shape.dimensions[1] != static_cast<hsize_t>(trees))
        vexoThrow() << "\"" << dataset->where << "\" must hold one weight for each of the " << trees << " trees";
      // HDF5 delivers the single row as consecutive numbers, which is just how Eigen stores a
      // single column, so the values land in tree order without a transposition.
      Eigen::MatrixXd weights(trees, 1);
      if (H5Dread(dataset->id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, weights.data()) < 0)
        vexoThrow() << "\"" << dataset->where << "\" cannot be read";
      if (!weights.allFinite())
        vexoThrow() << "\"" << dataset->where << "\" holds a weight that is not finite";
      return weights;
    }

    std::optional<std::string> ForestFile::ReadItemList() const
    {
      std::vector<HDF5Id> keep;
      const std::optional<OptionalDataset> dataset = OpenOptionalDataset(m_File.Get(), m_FileSize, names::VexoOptions, names::ItemList, keep);
      if (!dataset)
        return std::nullopt;
      // The stored type is opened again because ShapeOf keeps only its class, which does not tell
      // variable from fixed length. H5Tis_variable_str gives 0 for fixed length and a negative
      // value on error; both are refused.
      HDF5Id fileType(H5Dget_type(dataset->id), &H5Tclose);
      if (dataset->shape.typeClass != H5T_STRING || dataset->shape.elements != 1 || !fileType.IsValid() ||
          H5Tis_variable_str(fileType.Get()) <= 0)
        vexoThrow() << "\"" << dataset->where << "\" must hold one text";
      // The predefined string type cannot be changed, so a copy is given variable length. With
      // such a type H5Dread allocates the text itself and writes only its address.
      HDF5Id memoryType(H5Tcopy(H5T_C_S1), &H5Tclose);
      HDF5Id space(H5Dget_space(dataset->id), &H5Sclose);
      if (!memoryType.IsValid() || !space.IsValid() || H5Tset_size(memoryType.Get(), H5T_VARIABLE) < 0)
        vexoThrow() << "\"" << dataset->where << "\" cannot be read";
      char *text = nullptr;
      if (H5Dread(dataset->id, memoryType.Get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, &text) < 0)
        vexoThrow() << "\"" << dataset->where << "\" cannot be read";
      // A null pointer, which HDF5 can deliver for a text never written, becomes an empty string.
      // That still differs from the empty optional, which means there is no such dataset.
      const std::string items = text != nullptr ? text : "";
      // Frees the text H5Dread allocated. It must follow the copy above, as the pointer is invalid
      // afterwards.
      H5Dvlen_reclaim(memoryType.Get(), space.Get(), H5P_DEFAULT, &text);
      return items;
    }

    // Walks each tree from its root with a stack of node indices and tests an index before it is
    // used to read. Call it before anything predicts with the forest, with the group count from
    // CheckBeforeImport.
    void CheckImportedTrees(const vigra::RandomForest<int, vigra::ClassificationTag> &forest, int treeGroups)
    {
      // Sizes and indices are kept in 64 bits, so that sums such as address + classes + 1 cannot
      // overflow when the file supplies values near the limit of int.
      const std::int64_t trees = static_cast<std::int64_t>(forest.trees_.size());
      if (trees < 1)
        vexoThrow() << "it holds no tree";
      // Three counts must agree: trees in memory, groups in the file and the option. Ten tree
      // groups with an option of 12 are refused.
      if (trees != treeGroups || trees != forest.options_.tree_count_)
        vexoThrow() << "it holds " << treeGroups << " tree groups, but its options count " << forest.options_.tree_count_ << " trees";
      const std::int64_t columns = forest.ext_param_.column_count_;
      const std::int64_t classes = forest.ext_param_.class_count_;
      if (columns < 1 || classes < 1)
        vexoThrow() << "its forest has " << columns << " columns and " << classes << " classes";
      for (std::int64_t t = 0; t < trees; ++t)
      {
        const auto &topology = forest.trees_[t].topology_;
        const auto &parameters = forest.trees_[t].parameters_;
        const std::int64_t size = static_cast<std::int64_t>(topology.size());
        const std::int64_t parameterSize = static_cast<std::int64_t>(parameters.size());
        // The size is tested first because the entries 0 and 1 are read in the same condition.
        // Three is the least that leaves an entry for the root behind the two counts.
        if (size < 3 || topology[0] != columns || topology[1] != classes)
          vexoThrow() << "tree " << t << " does not begin with the forest's column and class counts";
        std::vector<char> reached(static_cast<std::size_t>(size), 0);
        // The root lies at index 2, right behind the two counts. An explicit stack replaces
        // recursion, so a very deep tree cannot exhaust the call stack.
        std::vector<std::int64_t> pending{2};
        while (!pending.empty())
        {
          const std::int64_t node = pending.back();
          pending.pop_back();
          // Child indices are pushed unchecked and judged here, before they index `reached` or
          // `topology`. Values below 2 would point into the counts at the front.
          if (node < 2 || node >= size)
            vexoThrow() << "tree " << t << " refers to the node " << node << " outside the tree";
          // Catches loops and shared subtrees, such as a child that names its own parent. It also
          // bounds the walk: each pass marks a new entry, so there are at most `size` of them.
          if (reached[node])
            vexoThrow() << "tree " << t << " reaches the node " << node << " twice";
          reached[node] = 1;
          if (topology[node] == vigra::i_ThresholdNode)
          {
            // A split node takes five entries: type, parameter address, two children and the
            // column. At index 2 it uses 2 to 6, so the topology needs at least 7.
            if (node + 5 > size)
              vexoThrow() << "the split node " << node << " of tree " << t << " ends outside the tree";
            const std::int64_t address = topology[node + 1];
            // Two consecutive parameters belong to a split. With 10 parameters the address 8 is
            // the last one accepted.
            if (address < 0 || address + 2 > parameterSize)
              vexoThrow() << "the threshold of the split node " << node << " of tree " << t << " lies outside the tree";
            const std::int64_t column = topology[node + 4];
            if (column < 0 || column >= columns)
              vexoThrow() << "the split node " << node << " of tree " << t << " splits on the column " << column << " of " << columns;
            // The second child is visited first, as the last one pushed is popped first. The order
            // affects only which problem is reported.
            pending.push_back(topology[node + 2]);
            pending.push_back(topology[node + 3]);
          }
          else if (topology[node] == vigra::e_ConstProbNode)
          {
            // A leaf takes two entries, its type and its parameter address.
            if (node + 2 > size)
              vexoThrow() << "the leaf " << node << " of tree " << t << " ends outside the tree";
            const std::int64_t address = topology[node + 1];
            // A leaf owns one number more than there are classes. With 3 classes and the address 4
            // it uses the parameters 4 to 7, so at least 8 must exist.
            if (address < 0 || address + classes + 1 > parameterSize)
              vexoThrow() << "the probabilities of the leaf " << node << " of tree " << t << " lie outside the tree";
            // The end is inclusive because of that extra number. NaN is caught by isfinite; the
            // comparison with 0 alone would let it through.
            for (std::int64_t k = address; k <= address + classes; ++k)
              if (!std::isfinite(parameters[k]) || parameters[k] < 0.0)
                vexoThrow() << "the leaf " << node << " of tree " << t << " holds " << parameters[k]
                            << ", which is no probability or sample count";
          }
          else
            vexoThrow() << "the node " << node << " of tree " << t << " has the unknown type " << topology[node];
        }
      }
    }

    // A cheap test for recognising a file, not a replacement for CheckBeforeImport: neither the
    // contents of the two groups nor their kind is examined.
    bool LooksLikeForestFile(const std::string &path)
    {
      if (!RegularFileProblem(path).empty())
        return false;
      // Declared before the file handle, so it is still in force when the handle is closed.
      const QuietHDF5 quiet;
      const HDF5Id file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), &H5Fclose);
      // H5Lexists returns a negative value on error and 0 for absent, so only a positive result
      // counts as found. An invalid file ends the expression before its handle is used.
      return file.IsValid() && H5Lexists(file.Get(), names::Options, H5P_DEFAULT) > 0 &&
             H5Lexists(file.Get(), names::ExtParam, H5P_DEFAULT) > 0;
    }
  } // namespace detail
} // namespace vexo
