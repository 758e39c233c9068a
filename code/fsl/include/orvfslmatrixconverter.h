#ifndef ORVFSLMATRIXCONVERTER_H
#define ORVFSLMATRIXCONVERTER_H

#include "orvfieldrepresentationdescriptor.h"

#include <vnl/vnl_matrix_fixed.h>

namespace orv
{
  namespace algorithm
  {
    namespace fsl
    {
      /** Converts FSL affine matrices (between the FSL coordinates of two images: voxel indices
       *  scaled by the spacing, x mirrored as (N - 1 - i) dx when the image's index-to-world matrix
       *  has a positive determinant) into matrices between world points in RAS, and RAS matrices
       *  into the matrices of ITK transforms (LPS). Matrices are homogeneous, (D + 1) x (D + 1).
       *  Exported for D = 2 and 3. */
      template <unsigned int VDimensions>
      class MatrixConverter
      {
      public:
        using MatrixType = vnl_matrix_fixed<double, VDimensions + 1, VDimensions + 1>;
        using DescriptorType = core::FieldRepresentationDescriptor<VDimensions>;

        /** The RAS matrix carrying world points of image A to world points of image B, for an FSL
         *  matrix carrying FSL coordinates of B to those of A. Throws core::ExceptionObject for a
         *  null descriptor, a spacing that is not positive and finite, a value that is not
         *  finite, a singular index-to-world matrix, a mirrored image without grid points along
         *  x, and a singular FSL matrix. */
        static MatrixType convertFSLToRAS(const MatrixType &fslMatrix, const DescriptorType *descriptorA,
                                          const DescriptorType *descriptorB);

        /** The matrix of the ITK transform (LPS) of a RAS matrix: Q M Q with Q = diag(-1, -1, 1, ...)
         *  for an affine matrix. Its own inverse. */
        static MatrixType convertRASToITKTrans(const MatrixType &rasMatrix);

        /** No state: assignment does nothing. */
        MatrixConverter &operator=(const MatrixConverter &) { return *this; }
      };

      extern template class MatrixConverter<2>;
      extern template class MatrixConverter<3>;
    } // namespace fsl
  } // namespace algorithm
} // namespace orv

#endif
