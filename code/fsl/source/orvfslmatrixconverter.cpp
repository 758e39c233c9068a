/*
 * Builds the product of matrices that takes a RAS world point of image A to the matching one of
 * image B. A helper checks one descriptor and returns its index-to-world, mirroring and scaling
 * matrices; the conversion calls it for A, then B, checks the FSL matrix and multiplies, inverting
 * only after these checks. A separate step changes the signs that lead from RAS to LPS. Nothing is
 * kept between calls.
 */
#include "orvfslmatrixconverter.h"

#include "orvexceptionmacros.h"

#include <vnl/vnl_det.h>
#include <vnl/vnl_inverse.h>

#include <cmath>

namespace orv
{
  namespace algorithm
  {
    namespace fsl
    {
      namespace
      {
        /** The three matrices of one image: index to RAS world (W), FSL's mirroring of x (F) and
         *  the scaling of indices by the spacing (S). */
        template <unsigned int D>
        struct ImageMatrices
        {
          using MatrixType = typename MatrixConverter<D>::MatrixType;
          MatrixType W;
          // Its own inverse, since x becomes c - x and c - (c - x) is x; the conversion therefore
          // uses it in both directions without inverting it.
          MatrixType F;
          MatrixType S;
        };

        template <unsigned int D>
        ImageMatrices<D> imageMatrices(const typename MatrixConverter<D>::DescriptorType *descriptor, const char *name)
        {
          if (descriptor == nullptr)
            orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: descriptor " << name << " is not set.");
          const auto spacing = descriptor->getSpacing();
          const auto origin = descriptor->getOrigin();
          const auto direction = descriptor->getDirection();
          const double extent = descriptor->getSize()[0];
          bool finite = std::isfinite(extent);
          for (unsigned int i = 0; i < D; ++i)
          {
            // Positive spacing also keeps S invertible. This throw comes before the one for other
            // values that are not finite, which waits for the end of the loop.
            if (!(std::isfinite(spacing[i]) && spacing[i] > 0.0))
              orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: spacing of axis "
                                                               << i << " of descriptor " << name
                                                               << " is not a positive finite number: " << spacing[i]);
            finite = finite && std::isfinite(origin[i]);
            for (unsigned int j = 0; j < D; ++j)
              finite = finite && std::isfinite(direction[i][j]);
          }
          if (!finite)
            orvExceptionStaticMacro(core::ExceptionObject,
                                    "Error: cannot convert FSL matrix. Reason: descriptor " << name << " holds a value that is not a finite number.");

          ImageMatrices<D> matrices;
          matrices.W.set_identity();
          matrices.F.set_identity();
          matrices.S.set_identity();
          // RAS world: the x and y axes of ITK's LPS world negated.
          for (unsigned int i = 0; i < D; ++i)
          {
            const double flip = i < 2 ? -1.0 : 1.0;
            // Each column of the direction belongs to one index axis, so the spacing goes by
            // column j and the sign by row i.
            for (unsigned int j = 0; j < D; ++j)
              matrices.W(i, j) = flip * direction[i][j] * spacing[j];
            matrices.W(i, D) = flip * origin[i];
            matrices.S(i, i) = spacing[i];
          }
          // The last row is 0, ..., 0, 1, so this is the determinant of the linear part. Negating
          // both x and y leaves its sign as that of the direction: an identity direction gives a
          // positive one and is mirrored.
          const double determinant = vnl_det(matrices.W);
          if (determinant == 0.0)
            orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: the index-to-world matrix of descriptor "
                                                             << name << " is singular.");
          if (determinant > 0.0)
          {
            // FSL mirrors x as (N - 1 - i) dx, N being the grid points along x.
            const double points = MatrixConverter<D>::DescriptorType::gridPointCount(extent, spacing[0]);
            if (!(points >= 1.0))
              orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: descriptor "
                                                               << name << " holds no grid point along x (size " << extent << ", spacing "
                                                               << spacing[0] << ").");
            matrices.F(0, 0) = -1.0;
            // For 4 points of spacing 2 the offset is 6: index 1, scaled to 2, becomes 4 = (4 - 1
            // - 1) * 2.
            matrices.F(0, D) = (points - 1.0) * spacing[0];
          }
          return matrices;
        }
      } // namespace

      template <unsigned int VDimensions>
      typename MatrixConverter<VDimensions>::MatrixType
      MatrixConverter<VDimensions>::convertFSLToRAS(const MatrixType &fslMatrix, const DescriptorType *descriptorA,
                                                    const DescriptorType *descriptorB)
      {
        const ImageMatrices<VDimensions> a = imageMatrices<VDimensions>(descriptorA, "A");
        const ImageMatrices<VDimensions> b = imageMatrices<VDimensions>(descriptorB, "B");
        bool finite = true;
        for (unsigned int i = 0; i <= VDimensions; ++i)
          for (unsigned int j = 0; j <= VDimensions; ++j)
            finite = finite && std::isfinite(fslMatrix(i, j));
        // Comes before the determinant, because a NaN determinant compares unequal to 0 and would
        // pass that check.
        if (!finite)
          orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: the FSL matrix holds a value that is not a finite number.");
        // vnl_inverse gives an undefined matrix for a singular one (and asserts where assertions are on).
        if (vnl_det(fslMatrix) == 0.0)
          orvExceptionStaticMacro(core::ExceptionObject, "Error: cannot convert FSL matrix. Reason: the FSL matrix is singular.");

        // Read from right to left for a point: world of A to index, scaled, mirrored to FSL
        // coordinates of A, through the inverse FSL matrix to those of B, mirrored back, unscaled,
        // to world of B. The mirroring offset is in scaled units, so F has to act on scaled
        // indices.
        MatrixType ras = b.W * vnl_inverse(b.S);
        ras = ras * b.F;
        ras = ras * vnl_inverse(fslMatrix);
        ras = ras * a.F;
        ras = ras * a.S;
        ras = ras * vnl_inverse(a.W);
        return ras;
      }

      template <unsigned int VDimensions>
      typename MatrixConverter<VDimensions>::MatrixType MatrixConverter<VDimensions>::convertRASToITKTrans(const MatrixType &rasMatrix)
      {
        MatrixType itk = rasMatrix;
        // In 2-D both linear axes are negated, so the signs in the linear block cancel and only
        // the translation changes.
        if (VDimensions == 2)
        {
          itk(0, 2) = -itk(0, 2);
          itk(1, 2) = -itk(1, 2);
        }
        else
        {
          // Entries with exactly one of row and column among x and y change sign; (0, 1) would be
          // negated twice and stays. The last row's entries under x and y are left alone, being 0
          // for an affine matrix.
          for (const auto &entry : {std::pair<unsigned int, unsigned int>{2, 0}, {2, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}})
            itk(entry.first, entry.second) = -itk(entry.first, entry.second);
        }
        return itk;
      }

      // The member definitions are in this source file, so other sources can link just these two
      // dimensions.
      template class MatrixConverter<2>;
      template class MatrixConverter<3>;
    } // namespace fsl
  } // namespace algorithm
} // namespace orv
