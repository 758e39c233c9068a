#ifndef VEXOFORESTFILECHECK_H
#define VEXOFORESTFILECHECK_H

#include "vexohdf5handles.h"

#include <optional>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <vigra/random_forest.hxx>

namespace vexo
{
  namespace detail
  {
    /** Names of the ".forest" file. */
    namespace ForestFileNames
    {
      constexpr const char *Options = "_options";
      constexpr const char *ExtParam = "_ext_param";
      constexpr const char *MaxTreeDepth = "max_tree_depth";
      constexpr const char *VexoOptions = "_vexoOptions";
      constexpr const char *TreeWeights = "treeWeights";
      constexpr const char *ItemList = "itemList";
    } // namespace ForestFileNames

    /** A ".forest" file opened read-only, checked before vigra's forest import reads it. vigra's
     *  import follows every link it lists, reads element 0 of each option field without looking,
     *  casts the fields to int and enum types and sizes its arrays from the file; none of this may
     *  reach it unchecked. Every failure throws vexo::Exception with the reason (the caller names the
     *  file). */
    class ForestFile
    {
    public:
      /** Opens the file; throws when it is no HDF5 file or cannot be opened. */
      explicit ForestFile(const std::string &path);

      /** Checks what the import reads: only hard links in the root group, in "_options",
       *  "_ext_param", "_vexoOptions" and in every tree group; no dataset of the file whose values
       *  lie in another file (external raw storage, a virtual dataset) and no external link
       *  anywhere, judged before any value is read; the fields of "_options" and "_ext_param" datasets of
       *  rank 1 with at least one element, numbers that fit the types vigra casts them to; every tree
       *  group a "topology" of integers and "parameters" of floating-point numbers, both of rank 1; no
       *  dataset declaring more elements than the file has bytes. Returns the number of tree groups
       *  (root groups whose names do not begin with "_"). */
      int CheckBeforeImport() const;

      /** "max_tree_depth" of "_ext_param" when present: one integral number in the range of int. */
      std::optional<int> ReadMaximumTreeDepth() const;
      /** "/_vexoOptions/treeWeights" when present: HDF5 dimensions [1, trees], finite; returned as
       *  trees x 1. */
      std::optional<Eigen::MatrixXd> ReadTreeWeights(int trees) const;
      /** "/_vexoOptions/itemList" when present: one text of variable length. */
      std::optional<std::string> ReadItemList() const;

    private:
      QuietHDF5 m_Quiet;
      std::string m_Path;
      HDF5Id m_File;
      hsize_t m_FileSize = 0;
    };

    /** Checks the trees of an imported forest before anything walks them: as many trees as tree
     *  groups and as the tree count option says, at least one; in every tree the column and class
     *  counts of the problem, and from the root only threshold nodes on an existing column and leaves
     *  of finite, non-negative class probabilities, all inside the tree's arrays and each reached
     *  once. Throws vexo::Exception with the reason. */
    void CheckImportedTrees(const vigra::RandomForest<int, vigra::ClassificationTag> &forest, int treeGroups);

    /** Whether the file at `path` opens read-only as HDF5 and holds the two groups of a vigra forest;
     *  false on any error. */
    bool LooksLikeForestFile(const std::string &path);
  } // namespace detail
} // namespace vexo

#endif
