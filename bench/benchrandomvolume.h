#ifndef BENCHRANDOMVOLUME_H
#define BENCHRANDOMVOLUME_H

#include <itkImage.h>
#include <itkImageRegionIterator.h>

#include <random>

namespace benchsupport
{
  using FloatVolume = itk::Image<float, 3>;

  /** A 256^3 volume of uniform values in [0, 1000), the same for a given seed. */
  inline FloatVolume::Pointer RandomVolume(unsigned int seed)
  {
    auto image = FloatVolume::New();
    FloatVolume::SizeType size;
    size.Fill(256);
    image->SetRegions(size);
    image->Allocate();
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> values(0.0f, 1000.0f);
    for (itk::ImageRegionIterator<FloatVolume> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(values(engine));
    return image;
  }
} // namespace benchsupport

#endif
