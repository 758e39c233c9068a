/*
 * Copies in-mask voxels between the images of a collection tree and dense matrices, in both
 * directions. Reading and writing share one traversal, so row r means the same voxel either way as
 * long as the mask is unchanged; a matrix read here can be processed row by row and written back.
 * Both directions check the walks first and count the mask voxels, which gives the row count for
 * reading and the least row count for writing. The public overloads only choose the pixel type,
 * matrix type and log texts, and wrap a single name in a list.
 */
#include "vexodcutilities.h"

#include "vexocollectionvoxeliterator.h"
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // No announce text is given, so a line is logged only when an image is created.
    const EnsureImageLog DoubleImageLog{"vexo::DCUtilities::EnsureDoubleImageInDC", "New double image necessary"};
    const EnsureImageLog UCharImageLog{"vexo::DCUtilities::EnsureUCharImageInDC", "New unsigned char image necessary"};

    // Walk c belongs to names[c], which ties the order of the names to the matrix columns.
    template <typename TPixel>
    std::vector<CollectionVoxelIterator<TPixel, 3>> WalksOf(const DataCollection::Pointer &dc, const std::vector<std::string> &names)
    {
      std::vector<CollectionVoxelIterator<TPixel, 3>> walks;
      walks.reserve(names.size());
      for (const std::string &name : names)
        walks.emplace_back(dc, name);
      return walks;
    }

    /** Calls `atVoxel(row, walks)` at every in-mask voxel, rows counted from 0, then advances every
     *  walk with the mask. */
    template <typename TPixel, typename F>
    void ForEachMaskVoxel(const DataCollection::Pointer &dc, const std::vector<std::string> &names, const std::string &mask, F atVoxel)
    {
      CollectionVoxelIterator<unsigned char, 3> maskWalk(dc, mask);
      std::vector<CollectionVoxelIterator<TPixel, 3>> walks = WalksOf<TPixel>(dc, names);
      Eigen::Index row = 0;
      for (; !maskWalk.IsAtEnd(); ++maskWalk)
      {
        // The row grows only at mask voxels, while the walks below advance at every voxel. For
        // mask values 0, 1, 255, 0, 1 the rows 0, 1 and 2 fall on voxels 1, 2 and 4. Advancing the
        // walks only inside the mask would pair rows with the wrong voxels.
        if (maskWalk.Get() != 0)
          atVoxel(row++, walks);
        for (auto &walk : walks)
          ++walk;
      }
    }

    template <typename TPixel, typename TMatrix>
    TMatrix CollectionToMatrix(const DataCollection::Pointer &dc, const std::vector<std::string> &names, const std::string &mask)
    {
      // Must come before the traversal, which does not compare the walks with the mask itself.
      CollectionWalkCheck::Leading<unsigned char>(dc.GetPointer(), mask).With<TPixel>(names).Run();
      // A separate pass counts the rows so that the matrix is allocated once at its final size. It
      // uses the same nonzero test as the traversal, so each row gets filled. An empty mask gives
      // 0 rows, with the columns kept.
      TMatrix matrix(DCUtilities::VoxelInMask(dc, mask), static_cast<Eigen::Index>(names.size()));
      ForEachMaskVoxel<TPixel>(dc, names, mask, [&](Eigen::Index row, std::vector<CollectionVoxelIterator<TPixel, 3>> &walks) {
        for (std::size_t c = 0; c < walks.size(); ++c)
          matrix(row, static_cast<Eigen::Index>(c)) = walks[c].Get();
      });
      return matrix;
    }

    template <typename TPixel, typename TMatrix>
    void MatrixToCollection(const TMatrix &matrix, const DataCollection::Pointer &dc, const std::vector<std::string> &names, const std::string &mask, const EnsureImageLog &log)
    {
      // Items may be missing here because they are created below, but an image that exists must
      // already have the mask's size.
      CollectionWalkCheck::Leading<unsigned char>(dc.GetPointer(), mask).With<TPixel>(names, true).Run();
      const std::int64_t rows = DCUtilities::VoxelInMask(dc, mask);
      // Tested before any image is added, so a matrix that is too small leaves no new empty images
      // behind. Surplus rows and columns are accepted and ignored: 12 rows for 10 mask voxels
      // leave the last two unread.
      if (matrix.rows() < rows || matrix.cols() < static_cast<Eigen::Index>(names.size()))
        vexoThrow() << DCUtilitiesMatrixSizeText << matrix.rows() << " x " << matrix.cols() << " for " << rows
                    << " in-mask voxels and " << names.size() << " names";
      // Has to precede the traversal, whose walks need an image beside each mask image. A name
      // listed twice gets one image, and its later column overwrites the earlier one.
      for (const std::string &name : names)
        EnsureImageBesideOrigin<TPixel>(dc.GetPointer(), name, mask, log);
      ForEachMaskVoxel<TPixel>(dc, names, mask, [&](Eigen::Index row, std::vector<CollectionVoxelIterator<TPixel, 3>> &walks) {
        // An int label keeps its low eight bits: 256 becomes 0 and -1 becomes 255.
        for (std::size_t c = 0; c < walks.size(); ++c)
          walks[c].Set(static_cast<TPixel>(matrix(row, static_cast<Eigen::Index>(c))));
      });
    }
  } // namespace

  Eigen::MatrixXd DCUtilities::DC3dDToMatrixXd(DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask)
  {
    return CollectionToMatrix<double, Eigen::MatrixXd>(dc, names, mask);
  }

  Eigen::MatrixXd DCUtilities::DC3dDToMatrixXd(DataCollection::Pointer dc, std::string name, std::string mask)
  {
    return DC3dDToMatrixXd(dc, std::vector<std::string>{std::move(name)}, std::move(mask));
  }

  // The images are walked as unsigned char and each value is widened to int in the matrix.
  Eigen::MatrixXi DCUtilities::DC3dDToMatrixXi(DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask)
  {
    return CollectionToMatrix<unsigned char, Eigen::MatrixXi>(dc, names, mask);
  }

  Eigen::MatrixXi DCUtilities::DC3dDToMatrixXi(DataCollection::Pointer dc, std::string name, std::string mask)
  {
    return DC3dDToMatrixXi(dc, std::vector<std::string>{std::move(name)}, std::move(mask));
  }

  void DCUtilities::MatrixToDC3d(const Eigen::MatrixXd &matrix, DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask)
  {
    MatrixToCollection<double>(matrix, dc, names, mask, DoubleImageLog);
  }

  // Reads column 0 only; a wider matrix is accepted and its other columns are ignored.
  void DCUtilities::MatrixToDC3d(const Eigen::MatrixXd &matrix, DataCollection::Pointer dc, const std::string &name, std::string mask)
  {
    MatrixToDC3d(matrix, dc, std::vector<std::string>{name}, std::move(mask));
  }

  void DCUtilities::MatrixToDC3d(const Eigen::MatrixXi &matrix, DataCollection::Pointer dc, const std::vector<std::string> &names, std::string mask)
  {
    MatrixToCollection<unsigned char>(matrix, dc, names, mask, UCharImageLog);
  }

  void DCUtilities::MatrixToDC3d(const Eigen::MatrixXi &matrix, DataCollection::Pointer dc, const std::string &name, std::string mask)
  {
    MatrixToDC3d(matrix, dc, std::vector<std::string>{name}, std::move(mask));
  }

  // Runs no walk check: an item already called name is left as it is, whatever its size or type.
  void DCUtilities::EnsureDoubleImageInDC(DataCollection::Pointer dc, std::string name, std::string origin)
  {
    EnsureImageBesideOrigin<double>(dc.GetPointer(), name, origin, DoubleImageLog);
  }

  void DCUtilities::EnsureUCharImageInDC(DataCollection::Pointer dc, std::string name, std::string origin)
  {
    EnsureImageBesideOrigin<unsigned char>(dc.GetPointer(), name, origin, UCharImageLog);
  }

  // Both matrix directions take their row count from here, so its mask test must stay the same as
  // the one in ForEachMaskVoxel; otherwise rows would be left unfilled or indexed past the end.
  std::int64_t DCUtilities::VoxelInMask(DataCollection::Pointer dc, std::string mask)
  {
    std::int64_t count = 0;
    // The comparison adds 1 for any nonzero value, so mask values 1 and 255 count alike. A tree
    // without the mask item gives 0.
    for (CollectionVoxelIterator<unsigned char, 3> walk(dc, std::move(mask)); !walk.IsAtEnd(); ++walk)
      count += walk.Get() != 0;
    return count;
  }
} // namespace vexo
