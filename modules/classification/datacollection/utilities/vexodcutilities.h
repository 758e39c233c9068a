#ifndef VEXODCUTILITIES_H
#define VEXODCUTILITIES_H

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <vector>

#include "vexodatacollection.h"

namespace vexo
{
  /** Start of the error of MatrixToDC3d for a matrix with too few rows or columns. */
  constexpr const char *DCUtilitiesMatrixSizeText = "MatrixToDC3d: the matrix is ";

  /** Moves voxels between a collection and the dense matrices of the classifiers: one row per voxel
   *  whose mask value is not 0, over all images of the tree in the order of CollectionVoxelIterator,
   *  and one column per item name. Features and probabilities are double images, masks and labels
   *  unsigned char images; walking converts toolkit images under those names in the collection.
   *  Wherever the mask has an image, every named item must have one of the same size (the writing
   *  operations add missing ones); otherwise a vexo::Exception names the item and the image. */
  class DCUtilities
  {
  public:
    static Eigen::MatrixXd DC3dDToMatrixXd(DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask);
    static Eigen::MatrixXd DC3dDToMatrixXd(DataCollection::Pointer dc, std::string name, std::string mask);
    /** Label values 0 to 255 as int. */
    static Eigen::MatrixXi DC3dDToMatrixXi(DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask);
    static Eigen::MatrixXi DC3dDToMatrixXi(DataCollection::Pointer dc, std::string name, std::string mask);

    /** Writes column c into the images of names[c] at the in-mask voxels, adding a double image
     *  beside every mask that lacks one. The matrix needs at least the in-mask rows and one column
     *  per name; voxels outside the mask are not written. */
    static void MatrixToDC3d(const Eigen::MatrixXd &matrix, DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask);
    static void MatrixToDC3d(const Eigen::MatrixXd &matrix, DataCollection::Pointer dc, const std::string &name, std::string mask);
    /** The same with unsigned char images; each int is stored as its low eight bits. */
    static void MatrixToDC3d(const Eigen::MatrixXi &matrix, DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask);
    static void MatrixToDC3d(const Eigen::MatrixXi &matrix, DataCollection::Pointer dc, const std::string &name, std::string mask);

    /** Adds a zero-filled double image called `name`, of the origin image's geometry, beside every
     *  origin image of the tree that has no item called `name`. */
    static void EnsureDoubleImageInDC(DataCollection::Pointer dc, std::string name, std::string origin);
    static void EnsureUCharImageInDC(DataCollection::Pointer dc, std::string name, std::string origin);

    /** The number of voxels whose mask value is not 0, over the whole tree. */
    static std::int64_t VoxelInMask(DataCollection::Pointer dc, std::string mask);
  };
} // namespace vexo

#endif
