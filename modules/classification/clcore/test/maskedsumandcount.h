#ifndef MASKEDSUMANDCOUNT_H
#define MASKEDSUMANDCOUNT_H

// The sum and number of the voxels inside a mask: what the small feature classes of the tests report.

#include <itkImageRegionConstIterator.h>

#include <type_traits>
#include <utility>

#include "vexoimageaccessbyitk.h"
#include "vexoimagecast.h"

namespace globalimagefeaturetest
{
  /** The sum of the voxels of `image` whose `mask` value is above 0, and their number. */
  inline std::pair<double, double> MaskedSumAndCount(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask)
  {
    double sum = 0.0;
    double count = 0.0;
    vexo::AccessByItk(image.GetPointer(), [&](auto *typed) {
      using ImageType = std::remove_pointer_t<decltype(typed)>;
      using MaskType = itk::Image<unsigned short, ImageType::ImageDimension>;
      typename MaskType::Pointer itkMask;
      vexo::CastToItkImage(mask.GetPointer(), itkMask);
      itk::ImageRegionConstIterator<ImageType> it(typed, typed->GetLargestPossibleRegion());
      itk::ImageRegionConstIterator<MaskType> mt(itkMask, itkMask->GetLargestPossibleRegion());
      for (; !it.IsAtEnd(); ++it, ++mt)
        if (mt.Get() > 0)
        {
          sum += it.Get();
          count += 1.0;
        }
    });
    return {sum, count};
  }
} // namespace globalimagefeaturetest

#endif
