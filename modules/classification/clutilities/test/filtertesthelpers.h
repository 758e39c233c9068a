#ifndef filtertesthelpers_h
#define filtertesthelpers_h

#include <itkImage.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkImageRegionIterator.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vexo::test
{
  template <class T, unsigned int D>
  using ImageType = itk::Image<T, D>;

  /** An image of the given size filled from `values` with the first axis fastest (empty: zeros). */
  template <class T, unsigned int D>
  typename ImageType<T, D>::Pointer MakeImage(const std::vector<unsigned int>& size, const std::vector<double>& values = {})
  {
    auto image = ImageType<T, D>::New();
    typename ImageType<T, D>::SizeType itkSize;
    for (unsigned int d = 0; d < D; ++d)
    {
      itkSize[d] = size[d];
    }
    image->SetRegions(itkSize);
    image->Allocate(true);
    std::size_t i = 0;
    for (itk::ImageRegionIterator<ImageType<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd() && i < values.size(); ++it, ++i)
    {
      it.Set(static_cast<T>(values[i]));
    }
    return image;
  }

  /** An image of uniformly drawn values in [low, high]; integer types get whole numbers. */
  template <class T, unsigned int D>
  typename ImageType<T, D>::Pointer MakeRandomImage(const std::vector<unsigned int>& size, double low, double high, unsigned seed)
  {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> draw(low, high);
    std::size_t count = 1;
    for (unsigned int d = 0; d < D; ++d)
    {
      count *= size[d];
    }
    std::vector<double> values(count);
    for (auto& v : values)
    {
      v = std::is_integral_v<T> ? std::floor(draw(engine)) : draw(engine);
    }
    return MakeImage<T, D>(size, values);
  }

  /** Pixel at the position, with every index clamped into the image (zero-flux Neumann boundary). */
  template <class TImage>
  double ClampedValue(const TImage* image, typename TImage::IndexType index)
  {
    const auto size = image->GetLargestPossibleRegion().GetSize();
    for (unsigned int d = 0; d < TImage::ImageDimension; ++d)
    {
      index[d] = std::max<itk::IndexValueType>(0, std::min<itk::IndexValueType>(size[d] - 1, index[d]));
    }
    return static_cast<double>(image->GetPixel(index));
  }

  /** Equal as stored values, NaN equal to NaN. */
  inline bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
} // namespace vexo::test

#endif
