/*
 * Gives tests a feature whose two results can be worked out by hand, plus small 3D volumes filled
 * from a function of the voxel index. Code of the base class under test calls back into
 * TestFeature: the call with parameters sets up the quantifier from the options and passes on to
 * CalculateFeatures, which sets it up again and sums the masked voxels. Both calls leave a trace,
 * a counter and a list of images, from which a test reads the route taken and the slices handed
 * over.
 */
#ifndef GLOBALIMAGEFEATURETESTHELPERS_H
#define GLOBALIMAGEFEATURETESTHELPERS_H

// A small feature class and image builders shared by the tests of the feature base class.

#include "vexoabstractglobalimagefeature.h"

#include <gtest/gtest.h>

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <functional>
#include <limits>

#include "usany.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"

#include "maskedsumandcount.h"

namespace globalimagefeaturetest
{
  using vexo::FeatureValueList;

  // A feature class with two features: the mean intensity and the voxel count inside the mask.
  class TestFeature : public vexo::AbstractGlobalImageFeature
  {
  public:
    using Self = TestFeature;
    using Superclass = vexo::AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    // Passed as the caller's bin count. It differs from the 256 bins a new object holds, so a test
    // can tell which of the two was used.
    static constexpr unsigned int DefaultBins = 16;

    TestFeature()
    {
      SetShortName("tf");
      SetLongName("test-feature");
      SetFeatureClassName("Test Features");
    }

    // The quantifier is set up before the prefix is asked for, because with encoding on the prefix
    // carries the quantifier's settings. A mask without voxels would make the mean 0 / 0, which is
    // not a number.
    FeatureValueList CalculateFeatures(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask) override
    {
      seenImages.push_back(image);
      InitializeQuantifier(image, mask, DefaultBins);
      const auto [sum, count] = MaskedSumAndCount(image, mask);
      const std::string prefix = FeatureDescriptionPrefix();
      return {{prefix + "Mean", sum / count}, {prefix + "Voxels", count}};
    }

    // The counter goes up before the option check, so calls that append nothing are counted too.
    // Existing entries of the list stay in front.
    void CalculateFeaturesUsingParameters(const vexo::Image::Pointer &image,
                                          const vexo::Image::Pointer &mask,
                                          const vexo::Image::Pointer &,
                                          FeatureValueList &list) override
    {
      ++usingParametersCalls;
      if (GetParameter().count(GetLongName()) == 0)
        return;
      InitializeQuantifierFromParameters(image, mask, DefaultBins);
      const FeatureValueList features = CalculateFeatures(image, mask);
      list.insert(list.end(), features.begin(), features.end());
    }

    std::vector<std::string> GetFeatureNames() override { return {"Mean", "Voxels"}; }
    std::string GetCurrentFeatureEncoding() override { return QuantifierParameterString(); }

    void AddArguments(vexoCommandLineParser &parser) override
    {
      parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Test features",
                         "calculates the test features", us::Any(), true, false, false);
      AddQuantifierArguments(parser);
    }

    int usingParametersCalls = 0;
    std::vector<vexo::Image::Pointer> seenImages;
  };

  // T has to be named by the caller, since it cannot be deduced from a lambda. Allocate leaves the
  // voxels unset and the loop then writes each one. The origin is not zero, so a test can see
  // whether it is carried over to a slice.
  template <typename T>
  vexo::Image::Pointer MakeVolume(const itk::Size<3> &size,
                                  const std::function<T(const itk::Index<3> &)> &value,
                                  const itk::Vector<double, 3> &spacing = itk::Vector<double, 3>(1.0))
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    image->SetRegions(typename ImageType::RegionType(size));
    image->Allocate();
    image->SetSpacing(spacing);
    itk::Point<double, 3> origin;
    origin[0] = 10.0;
    origin[1] = -20.0;
    origin[2] = 30.0;
    image->SetOrigin(origin);
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(value(it.GetIndex()));
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  inline vexo::Image::Pointer FullMask(const itk::Size<3> &size)
  {
    return MakeVolume<unsigned char>(size, [](const itk::Index<3> &) { return 1; });
  }

  // Returns the first match, which matters for slice-wise lists, where a name comes back once per
  // slice. A missing name marks the test as failed but lets it run on; the returned NaN equals no
  // expected value.
  inline double ValueOf(const FeatureValueList &list, const std::string &name)
  {
    for (const auto &entry : list)
      if (entry.first == name)
        return entry.second;
    ADD_FAILURE() << "no feature " << name;
    return std::numeric_limits<double>::quiet_NaN();
  }
} // namespace globalimagefeaturetest

#endif
