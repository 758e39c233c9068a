/*
 * Copies a 2-D byte mask onto one slice of a new unsigned short image laid out like a reference
 * image, after refusing masks, axes and references it cannot handle. The voxel loop walks the
 * whole grid in buffer order and tests each voxel against the placement, so one loop serves all
 * three axes. A slice number beyond the grid is not refused: no voxel matches it and the label
 * stays all zeros.
 */
#include "planarfigurelabelimage.h"

#include <algorithm>

#include "vexoexception.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  namespace planarfiguretonrrd
  {
    namespace
    {
      // Row k lists the axes left over when axis k is fixed: the first runs along the mask's
      // width, the second along its height.
      constexpr unsigned int InPlaneAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    }

    Image::Pointer FillLabelImageFromMask(const Image *reference, const FigurePlacement &placement)
    {
      const Image *mask = placement.mask;
      if (mask == nullptr || mask->GetDimension() != 2 || mask->GetPixelType(0).GetSize() != 1 || placement.axis > 2)
        vexoThrow() << "FillLabelImageFromMask: the mask is no 2-D image of one byte per voxel across an axis 0 to 2";
      if (reference->GetDimension() != 2 && reference->GetDimension() != 3)
        vexoThrow() << "FillLabelImageFromMask: the reference image is not 2-D or 3-D";

      auto label = Image::New();
      label->InitializeLayout(MakePixelType(itk::IOComponentEnum::USHORT, itk::IOPixelEnum::SCALAR, 1), reference->GetDimension(),
                              reference->GetDimensions());
      label->SetTimeGeometry(reference->GetTimeGeometry()->CloneTimeGeometry());

      // The loops rely on the third size being 1 for a 2-D reference, so that z takes the single
      // value 0.
      const unsigned int sizes[3] = {reference->GetDimension(0), reference->GetDimension(1), reference->GetDimension(2)};
      const unsigned int a = InPlaneAxes[placement.axis][0];
      const unsigned int b = InPlaneAxes[placement.axis][1];
      const unsigned int maskWidth = mask->GetDimension(0);
      const unsigned int maskHeight = mask->GetDimension(1);
      ImageReadAccessor readMask(mask);
      const auto *maskVoxels = static_cast<const unsigned char *>(readMask.GetData());
      ImageWriteAccessor write(label);
      auto *voxels = static_cast<unsigned short *>(write.GetData());
      // The loop below writes only the voxels under the mask; the others keep this 0.
      std::fill(voxels, voxels + label->GetNumberOfVoxelsPerVolume(), 0);
      unsigned int x[3];
      // With axis 0 and slice 7, a is 1 and b is 2, so voxel (7, 2, 1) takes the mask's value at
      // (2, 1), which is element 2 + maskWidth * 1.
      for (x[2] = 0; x[2] < sizes[2]; ++x[2])
        for (x[1] = 0; x[1] < sizes[1]; ++x[1])
          for (x[0] = 0; x[0] < sizes[0]; ++x[0])
            if (x[placement.axis] == placement.slice && x[a] < maskWidth && x[b] < maskHeight)
              voxels[x[0] + std::size_t(sizes[0]) * (x[1] + std::size_t(sizes[1]) * x[2])] = maskVoxels[x[a] + std::size_t(maskWidth) * x[b]];
      return label;
    }
  } // namespace planarfiguretonrrd
} // namespace vexo
