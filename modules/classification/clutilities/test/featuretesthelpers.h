#ifndef FEATURETESTHELPERS_H
#define FEATURETESTHELPERS_H

// Shared by the tests of the feature computations and classes.

#include <itkImage.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "vexofeaturevaluelist.h"
#include "vexoimagecast.h"

namespace featuretest
{
  /** The features by name, to look values up regardless of their order. */
  inline std::map<std::string, double> ByName(const vexo::FeatureValueList &features)
  {
    std::map<std::string, double> values;
    for (const auto &feature : features)
      values[feature.first] = feature.second;
    return values;
  }

  /** An ITK image of pixel type T with the given size and spacing whose voxels, first axis fastest,
   *  are `values`. */
  template <typename T, unsigned int D>
  typename itk::Image<T, D>::Pointer MakeItkImage(const std::array<unsigned int, D> &size,
                                                  const std::vector<T> &values,
                                                  const std::array<double, D> &spacing)
  {
    auto image = itk::Image<T, D>::New();
    typename itk::Image<T, D>::SizeType itkSize;
    typename itk::Image<T, D>::SpacingType itkSpacing;
    for (unsigned int i = 0; i < D; ++i)
    {
      itkSize[i] = size[i];
      itkSpacing[i] = spacing[i];
    }
    image->SetRegions(itkSize);
    image->SetSpacing(itkSpacing);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    return image;
  }

  /** A toolkit image of pixel type T and the given size whose voxels, first axis fastest, are
   *  `values` converted to T. */
  template <typename T, unsigned int D = 2, typename TValue = T>
  vexo::Image::Pointer MakeImage(const std::vector<unsigned int> &size, const std::vector<TValue> &values)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    typename ImageType::SizeType itkSize;
    for (unsigned int d = 0; d < D; ++d)
      itkSize[d] = size[d];
    image->SetRegions(itkSize);
    image->Allocate();
    for (std::size_t k = 0; k < values.size(); ++k)
      image->GetBufferPointer()[k] = static_cast<T>(values[k]);
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }
} // namespace featuretest

#endif
