// Every feature class gives bit-identical values with and without the region step (the shape classes
// within 1e-12, see ShapeTolerance). The classes are those of the feature-class test driver's list,
// so a class that is added there is compared here too.

#include "vexofeatureregion.h"

#include <gtest/gtest.h>

#include <itkImageRegionIteratorWithIndex.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "driver/featuretestdriver.h"
#include "usany.h"
#include "vexogifcooccurencematrix2.h"
#include "vexogifgreyleveldistancezone.h"
#include "vexogiflocalintensity.h"
#include "vexogifneighbourhoodgreyleveldifference.h"
#include "vexogifneighbourhoodgreytonedifferencefeatures.h"
#include "vexogifneighbouringgreyleveldependencefeatures.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using vexo::AbstractGlobalImageFeature;
  using vexo::FeatureRegion;
  using vexo::FeatureValueList;

  /** The names of the library's feature classes. */
  std::vector<std::string> FeatureClassNames()
  {
    std::vector<std::string> names;
    for (const auto &feature : featuretestdriver::FeatureClasses())
      names.push_back(feature->GetNameOfClass());
    return names;
  }

  /** The classes that give no values for an image of fewer than three dimensions. */
  const std::set<std::string> &VolumeOnlyClasses()
  {
    static const std::set<std::string> names = {"GIFLocalIntensity", "GIFVolumetricStatistics",
                                                "GIFCurvatureStatistic", "GIFVolumetricDensityStatistics"};
    return names;
  }

  /** A new object of the named class, in its default state. */
  AbstractGlobalImageFeature::Pointer MakeFeature(const std::string &name)
  {
    for (const auto &feature : featuretestdriver::FeatureClasses())
      if (name == feature->GetNameOfClass())
        return feature;
    return nullptr;
  }

  /** A value in [0, 1) that depends only on the voxel. */
  double Noise(const itk::Index<3> &i)
  {
    std::uint32_t h = std::uint32_t(i[0] * 73856093) ^ std::uint32_t(i[1] * 19349663) ^ std::uint32_t(i[2] * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 10007) / 10007.0;
  }

  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeImage(const itk::Size<D> &size, const std::function<T(const itk::Index<3> &)> &value)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    image->SetRegions(size);
    typename ImageType::SpacingType spacing;
    for (unsigned int d = 0; d < D; ++d)
      spacing[d] = 0.7 + 0.2 * d;
    image->SetSpacing(spacing);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      itk::Index<3> index;
      index.Fill(0);
      for (unsigned int d = 0; d < D; ++d)
        index[d] = it.GetIndex()[d];
      it.Set(value(index));
    }
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  bool InBox(const itk::Index<3> &i, const itk::Index<3> &low, const itk::Index<3> &high)
  {
    for (unsigned int d = 0; d < 3; ++d)
      if (i[d] < low[d] || i[d] > high[d])
        return false;
    return true;
  }

  struct Inputs
  {
    const char *what;
    vexo::Image::Pointer image;
    vexo::Image::Pointer mask;
    /** A mask of the image's size for the distance-zone class's distances. */
    vexo::Image::Pointer distanceMask;
  };

  /** The half of an image with x below `half`. */
  template <unsigned int D>
  vexo::Image::Pointer LowerHalf(const itk::Size<D> &size)
  {
    const itk::IndexValueType half = itk::IndexValueType(size[0] / 2);
    return MakeImage<unsigned char, D>(size, [half](const itk::Index<3> &i) -> unsigned char { return i[0] < half ? 1 : 0; });
  }

  // Masked voxels hold 100 to 400; the rest of the image -3000 to 6000, and the voxels right around
  // the mask's box hold the type's extremes, so that a class reading a voxel it should not, or
  // taking a whole-image value from the region, gives other values.
  std::vector<Inputs> Scenarios()
  {
    std::vector<Inputs> scenarios;
    const itk::Index<3> low = {{6, 7, 5}}, high = {{12, 13, 10}};
    auto value3 = [&](const itk::Index<3> &i) -> short {
      if (InBox(i, low, high))
        return short(100 + 300 * Noise(i));
      itk::Index<3> lowRim = low, highRim = high;
      for (unsigned int d = 0; d < 3; ++d)
      {
        lowRim[d] -= 1;
        highRim[d] += 1;
      }
      if (InBox(i, lowRim, highRim))
        return Noise(i) < 0.5 ? std::numeric_limits<short>::lowest() : std::numeric_limits<short>::max();
      return short(-3000 + 9000 * Noise(i));
    };
    // A blob of labels 1 and some 2 (counted where any non-zero value counts) inside the box.
    auto blob3 = [&](const itk::Index<3> &i) -> unsigned char {
      if (!InBox(i, low, high) || Noise(i) < 0.25)
        return 0;
      return Noise(i) < 0.85 ? 1 : 2;
    };
    const itk::Size<3> size3 = {{30, 26, 22}};
    scenarios.push_back({"3-D short image, mask in a small part", MakeImage<short, 3>(size3, value3),
                         MakeImage<unsigned char, 3>(size3, blob3), LowerHalf(size3)});

    // The mask touches three faces of the image: its box starts at voxel (0, 0, 0).
    auto corner = [](const itk::Index<3> &i) -> short { return (i[0] < 5 && i[1] < 4 && i[2] < 6 && Noise(i) > 0.3) ? 1 : 0; };
    scenarios.push_back({"3-D short image, mask at the image's corner", MakeImage<short, 3>(size3, value3),
                         MakeImage<short, 3>(size3, corner), LowerHalf(size3)});

    // 2-D float image with NaN voxels inside and outside the mask; a band of the mask spans the
    // whole width and touches the last row.
    const itk::Size<2> size2 = {{40, 30}};
    auto value2 = [](const itk::Index<3> &i) -> float {
      if (Noise(i) < 0.04)
        return std::numeric_limits<float>::quiet_NaN();
      return i[1] >= 26 ? float(10.0 + 30.0 * Noise(i)) : float(-400.0 + 900.0 * Noise(i));
    };
    auto band = [](const itk::Index<3> &i) -> float { return (i[1] >= 27 && Noise(i) > 0.2) ? 1.0f : 0.0f; };
    scenarios.push_back({"2-D float image with NaN, mask along the last rows", MakeImage<float, 2>(size2, value2),
                         MakeImage<float, 2>(size2, band), LowerHalf(size2)});

    // An unsigned char image and a double mask whose 0.5 counts for no class.
    auto value8 = [&](const itk::Index<3> &i) -> unsigned char {
      return InBox(i, low, high) ? (unsigned char)(60 + 40 * Noise(i)) : (unsigned char)(255 * Noise(i));
    };
    auto halves = [&](const itk::Index<3> &i) -> double {
      if (!InBox(i, low, high))
        return 0.0;
      return Noise(i) < 0.2 ? 0.5 : (Noise(i) < 0.4 ? 0.0 : 1.0);
    };
    scenarios.push_back({"3-D unsigned char image, double mask", MakeImage<unsigned char, 3>(size3, value8),
                         MakeImage<double, 3>(size3, halves), LowerHalf(size3)});
    return scenarios;
  }

  struct Settings
  {
    const char *what;
    std::function<void(AbstractGlobalImageFeature &, const Inputs &)> apply;
    bool usingParameters = false;
  };

  /** Sets the reach-defining setting of the classes that have one; others are left as they are. */
  void SetClassRange(AbstractGlobalImageFeature &f, double range)
  {
    if (auto *local = dynamic_cast<vexo::GIFLocalIntensity *>(&f))
      local->SetRange(range);
    if (auto *tone = dynamic_cast<vexo::GIFNeighbourhoodGreyToneDifferenceFeatures *>(&f))
      tone->SetRange(static_cast<int>(range));
    if (auto *difference = dynamic_cast<vexo::GIFNeighbourhoodGreyLevelDifference *>(&f))
      difference->SetRange(range);
    if (auto *dependence = dynamic_cast<vexo::GIFNeighbouringGreyLevelDependenceFeature *>(&f))
      dependence->SetRange(range);
    if (auto *cooccurence = dynamic_cast<vexo::GIFCooccurenceMatrix2 *>(&f))
      cooccurence->SetRange(range);
  }

  std::vector<Settings> SettingsRows()
  {
    return {
      {"defaults", [](AbstractGlobalImageFeature &, const Inputs &) {}},
      {"quantifier over the whole image",
       [](AbstractGlobalImageFeature &f, const Inputs &) {
         f.SetIgnoreMask(true);
         f.SetBins(40);
       }},
      {"bin size from the masked minimum",
       [](AbstractGlobalImageFeature &f, const Inputs &) {
         f.SetUseBins(false);
         f.SetUseBinsize(true);
         f.SetBinsize(7.5);
       }},
      {"given minimum, maximum from the whole image, direction 2",
       [](AbstractGlobalImageFeature &f, const Inputs &) {
         f.SetIgnoreMask(true);
         f.SetMinimumIntensity(-40000.0);
         f.SetUseMinimumIntensity(true);
         f.SetDirection(2);
       }},
      // Ranges of 2: local intensity 2 mm, a radius of 3 voxels at the finest spacing of 0.7 mm.
      {"range 2", [](AbstractGlobalImageFeature &f, const Inputs &) { SetClassRange(f, 2.0); }},
      {"range 3 along direction 3", [](AbstractGlobalImageFeature &f, const Inputs &) {
         SetClassRange(f, 3.0);
         f.SetDirection(3);
       }},
      // A distance mask of its own: the distances need the whole image.
      {"separate distance mask", [](AbstractGlobalImageFeature &f, const Inputs &inputs) { f.SetMorphMask(inputs.distanceMask); }},
      {"from parameters, two ranges",
       [](AbstractGlobalImageFeature &f, const Inputs &) {
         ParameterMap parameters;
         parameters[f.GetLongName()] = us::Any(true);
         parameters["bins"] = us::Any(24);
         // Each class's range option has its own type.
         const std::string range = f.GetOptionPrefix() + "::range";
         if (dynamic_cast<vexo::GIFLocalIntensity *>(&f))
           parameters[range] = us::Any(2.5f);
         else if (dynamic_cast<vexo::GIFNeighbourhoodGreyToneDifferenceFeatures *>(&f))
           parameters[range] = us::Any(2);
         else
           parameters[range] = us::Any(std::string("1;2"));
         f.SetParameter(parameters);
       },
       true},
    };
  }

  struct Outcome
  {
    FeatureValueList values;
    std::string error;
  };

  Outcome Compute(const std::string &featureClass, const Settings &settings, const Inputs &inputs, bool wholeImage)
  {
    FeatureRegion::SetWholeImageMode(wholeImage);
    Outcome outcome;
    AbstractGlobalImageFeature::Pointer feature = MakeFeature(featureClass);
    settings.apply(*feature, inputs);
    try
    {
      if (settings.usingParameters)
        feature->CalculateFeaturesUsingParameters(inputs.image, inputs.mask, inputs.mask, outcome.values);
      else
        outcome.values = feature->CalculateFeatures(inputs.image, inputs.mask);
    }
    catch (const std::exception &e)
    {
      outcome.error = e.what();
    }
    FeatureRegion::SetWholeImageMode(false);
    return outcome;
  }

  std::uint64_t Bits(double value)
  {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  void ExpectIdentical(const Outcome &region, const Outcome &whole)
  {
    EXPECT_EQ(region.error, whole.error);
    ASSERT_EQ(region.values.size(), whole.values.size());
    for (std::size_t k = 0; k < region.values.size(); ++k)
    {
      EXPECT_EQ(region.values[k].first, whole.values[k].first);
      EXPECT_EQ(Bits(region.values[k].second), Bits(whole.values[k].second))
        << region.values[k].first << ": " << region.values[k].second << " on the region, " << whole.values[k].second
        << " on the whole image";
    }
  }

  /** The shape classes, whose values rest on physical positions. */
  bool IsShapeClass(const std::string &featureClass)
  {
    return featureClass == "GIFVolumetricStatistics" || featureClass == "GIFCurvatureStatistic" ||
           featureClass == "GIFVolumetricDensityStatistics";
  }

  /** Values of the shape classes taken from voxel counts and spacings alone. */
  bool IsMeshFree(const std::string &name)
  {
    for (const char *part : {"(voxel based)", "::Voxel Volume", "::Bounding Box Volume"})
      if (name.find(part) != std::string::npos)
        return true;
    return false;
  }

  // The shape classes work with physical points: the region's voxels sit at the cut-out's origin
  // (the physical point of its first voxel) plus their index within it, the mesh points at the
  // whole image's origin moved to the region. These are the same points, but their coordinates may
  // round differently in the last bits than on the whole image, and so may the diameter, the
  // centres, the mesh measures and all that follows from them. Hence 1e-12 relative for these
  // classes; their values from voxel counts and spacings alone stay bit for bit, as does every
  // value of every other class.
  constexpr double ShapeTolerance = 1e-12;

  void ExpectSame(const std::string &featureClass, const Outcome &region, const Outcome &whole)
  {
    if (!IsShapeClass(featureClass))
    {
      ExpectIdentical(region, whole);
      return;
    }
    EXPECT_EQ(region.error, whole.error);
    ASSERT_EQ(region.values.size(), whole.values.size());
    for (std::size_t k = 0; k < region.values.size(); ++k)
    {
      const std::string &name = region.values[k].first;
      const double a = region.values[k].second, b = whole.values[k].second;
      EXPECT_EQ(name, whole.values[k].first);
      if (IsMeshFree(name) || !std::isfinite(a) || !std::isfinite(b))
        EXPECT_EQ(Bits(a), Bits(b)) << name << ": " << a << " on the region, " << b << " on the whole image";
      else
        EXPECT_NEAR(a, b, ShapeTolerance * std::abs(b)) << name;
    }
  }
} // namespace

// Every class computes values on every input and every row of settings, so that each comparison
// shows something; the peaks of the local-intensity class are defined for volumes only.
TEST(FeatureRegionClasses, EveryClassGivesTheSameBitsOnItsRegionAsOnTheWholeImage)
{
  for (const Inputs &inputs : Scenarios())
  {
    SCOPED_TRACE(inputs.what);
    // Otherwise the comparison would show nothing.
    ASSERT_TRUE(FeatureRegion(inputs.image, inputs.mask, 0).IsCropped());
    // The shape classes' region: the box and one layer around it.
    ASSERT_TRUE(FeatureRegion(inputs.image, inputs.mask, 1).IsCropped());
    const bool volume = inputs.image->GetDimension() == 3;
    for (const std::string &featureClass : FeatureClassNames())
      for (const Settings &settings : SettingsRows())
      {
        SCOPED_TRACE(featureClass + ", " + settings.what);
        const Outcome whole = Compute(featureClass, settings, inputs, true);
        EXPECT_EQ(whole.error, "");
        // Some classes describe volumes only: a 2-D image gives them no values.
        if (volume || VolumeOnlyClasses().count(featureClass) == 0)
          EXPECT_FALSE(whole.values.empty()) << "nothing computed";
        // Twice on the region: the second call reuses the mask's box and the image's range.
        ExpectSame(featureClass, Compute(featureClass, settings, inputs, false), whole);
        ExpectSame(featureClass, Compute(featureClass, settings, inputs, false), whole);
      }
  }
}

// The classes that read voxels beyond the mask's bounding box give other values on a region one
// voxel short of their reach: the inputs above would notice a reach that is too small.
TEST(FeatureRegionClasses, ARegionOneVoxelShortOfTheReachGivesOtherValues)
{
  struct ShortfallGuard
  {
    ShortfallGuard() { FeatureRegion::SetReachShortfall(1); }
    ~ShortfallGuard() { FeatureRegion::SetReachShortfall(0); }
  };
  const std::vector<Inputs> scenarios = Scenarios();
  for (const char *featureClass :
       {"GIFLocalIntensity", "GIFNeighbourhoodGreyToneDifferenceFeatures", "GIFGreyLevelDistanceZone"})
  {
    SCOPED_TRACE(featureClass);
    bool anyDifferent = false;
    for (const Inputs &inputs : scenarios)
      for (const Settings &settings : SettingsRows())
      {
        const Outcome whole = Compute(featureClass, settings, inputs, true);
        ShortfallGuard shortfall;
        const Outcome region = Compute(featureClass, settings, inputs, false);
        anyDifferent = anyDifferent || region.error != whole.error || region.values.size() != whole.values.size();
        for (std::size_t k = 0; k < region.values.size() && k < whole.values.size(); ++k)
          anyDifferent = anyDifferent || Bits(region.values[k].second) != Bits(whole.values[k].second);
      }
    EXPECT_TRUE(anyDifferent);
  }
}

TEST(FeatureRegionClasses, FailuresAreTheSameOnBothPaths)
{
  const itk::Size<3> size = {{12, 10, 8}};
  auto image = MakeImage<int, 3>(size, [](const itk::Index<3> &i) { return int(1000 * Noise(i)); });
  const Inputs cases[] = {
    {"an empty mask", image, MakeImage<unsigned char, 3>(size, [](const itk::Index<3> &) { return 0; })},
    {"a mask of another size", image,
     MakeImage<unsigned char, 3>(itk::Size<3>{{12, 10, 7}}, [](const itk::Index<3> &) { return 1; })},
  };
  for (const Inputs &inputs : cases)
    for (const std::string &featureClass : FeatureClassNames())
    {
      SCOPED_TRACE(featureClass + ", " + inputs.what);
      const Settings defaults = SettingsRows().front();
      ExpectSame(featureClass, Compute(featureClass, defaults, inputs, false), Compute(featureClass, defaults, inputs, true));
    }
}
