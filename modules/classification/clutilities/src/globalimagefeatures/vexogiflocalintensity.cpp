#include "vexogiflocalintensity.h"

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFLocalIntensity::CalculateFeaturesUsingParameters";

    /** The peaks average every image voxel closer than the range (in mm) to a masked voxel, inside
     *  the mask or not: the reach is the largest offset o along an axis with o * spacing below the
     *  range, with a margin for the rounding of the peak filter's distances. The bound holds for an
     *  orthonormal direction; with another direction (or a reach beyond the image's largest size)
     *  the image is kept whole. */
    unsigned int ReachOf(const Image &image, double range)
    {
      constexpr double DirectionTolerance = 1e-6;
      constexpr double RangeMargin = 1e-5;
      const unsigned int dimension = std::min(image.GetDimension(), 3u);
      unsigned int largestSize = 1;
      for (unsigned int axis = 0; axis < dimension; ++axis)
        largestSize = std::max(largestSize, image.GetDimension(static_cast<int>(axis)));
      const BaseGeometry *geometry = image.GetGeometry(0);
      if (geometry == nullptr)
        return largestSize;
      const Vector3D spacing = geometry->GetSpacing();
      const auto &matrix = geometry->GetIndexToWorldTransform()->GetMatrix();
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
        {
          double dot = 0.0;
          for (unsigned int k = 0; k < 3; ++k)
            dot += matrix[k][r] / spacing[r] * (matrix[k][c] / spacing[c]);
          // Written so that NaN keeps the image whole too.
          if (!(std::abs(dot - (r == c ? 1.0 : 0.0)) < DirectionTolerance))
            return largestSize;
        }
      unsigned int reach = 0;
      for (unsigned int axis = 0; axis < dimension; ++axis)
      {
        // The largest whole number below the limit.
        const double offset = std::ceil(range * (1.0 + RangeMargin) / spacing[axis]) - 1.0;
        const unsigned int voxels =
          offset < static_cast<double>(largestSize) ? static_cast<unsigned int>(std::max(offset, 0.0)) : largestSize;
        reach = std::max(reach, voxels);
      }
      return reach;
    }
  } // namespace

  bool IsValidLocalIntensityRange(double range) { return std::isfinite(range) && range > 0.0; }

  GIFLocalIntensity::GIFLocalIntensity()
  {
    SetLongName("local-intensity");
    SetShortName("loci");
    SetFeatureClassName("Local Intensity");
  }

  GIFLocalIntensity::GIFLocalIntensity(const GIFLocalIntensity &other) : Superclass(other), m_Range(other.m_Range) {}

  GIFLocalIntensity::GIFLocalIntensity(GIFLocalIntensity &&other) : Superclass(std::move(other)), m_Range(other.m_Range) {}

  GIFLocalIntensity::~GIFLocalIntensity() = default;

  std::vector<std::string> GIFLocalIntensity::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  void GIFLocalIntensity::SetRange(double range)
  {
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(m_Range == range))
    {
      m_Range = range;
      Modified();
    }
  }

  FeatureValueList GIFLocalIntensity::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    if (!IsValidLocalIntensityRange(m_Range))
      vexoThrow() << LocalIntensityRangeText << m_Range;
    if (image.IsNull())
      vexoThrow() << LocalIntensityNoImageText;
    FeatureValueList featureList;
    // The peaks are defined for volumes only.
    if (image->GetDimension() < 3)
      return featureList;

    LocalIntensitySettings settings;
    settings.range = GetRange();
    settings.prefix = FeatureDescriptionPrefix();
    const FeatureRegion region(image, mask, ReachOf(*image, settings.range));
    const Image *regionImage = region.GetImage().GetPointer();
    AccessByItk(regionImage, [&](auto *typed) {
      constexpr unsigned int dimension = std::remove_pointer_t<decltype(typed)>::ImageDimension;
      // Two-dimensional images returned above: only the 3-D instances exist.
      if constexpr (dimension == 3)
        CalculateLocalIntensityPeaks(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFLocalIntensity::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                           const Image::Pointer &mask,
                                                           const Image::Pointer &,
                                                           FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string rangeOption = GetOptionPrefix() + "::range";
    if (parameter.count(rangeOption))
    {
      const double range = us::any_cast<float>(parameter.at(rangeOption));
      if (!IsValidLocalIntensityRange(range))
        vexoThrow() << "Option \"" << rangeOption << "\": " << LocalIntensityRangeText << range;
      SetRange(range);
    }

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << LocalIntensityStartText;
    const FeatureValueList features = CalculateFeatures(feature, mask);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << LocalIntensityFinishedText;
  }

  std::vector<std::string> GIFLocalIntensity::GetFeatureNames() { return {}; }

  std::string GIFLocalIntensity::GetCurrentFeatureEncoding()
  {
    std::ostringstream range;
    range << m_Range;
    return "Range-" + range.str();
  }

  void GIFLocalIntensity::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Local Intensity",
                       "calculates local intensity based features", us::Any(), true, false, false);
    parser.addArgument(name + "::range", name + "::range", vexoCommandLineParser::Float, "Range for the local intensity",
                       "Give the range that should be used for the local intensity in mm", us::Any(), true, false, false);
  }
} // namespace vexo
