/*
 * Measures how densely a 3-D mask's surface mesh fills several enclosing shapes, and returns the
 * results as name and value pairs. CalculateFeatures cuts out the mask's region, meshes it and
 * fits a convex hull, from which the ellipsoid and oriented box are then derived. The mesh volume
 * also feeds the volume density statistic, whose features go into the list ahead of the shape
 * ratios. CalculateFeaturesUsingParameters is the option-driven entry: it runs the same
 * calculation when the option is set and appends the result to the caller's list.
 */
#include "vexogifvolumetricdensitystatistics.h"

#include <vtkPolyData.h>

#include <quolog.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <type_traits>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoenclosingshapes.h"
#include "vexoimageaccessbyitk.h"
#include "vexoshapefeaturesupport.h"
#include "vexovolumedensitystatistic.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFVolumetricDensityStatistics::CalculateFeaturesUsingParameters";
    // Equals 4 pi. An ellipsoid's volume is 4/3 pi abc, so the ratio below multiplies the mesh
    // volume by 3 and divides by this constant times abc.
    constexpr double FourPi = 12.566370614359172;
    constexpr double EllipsoidTolerance = 0.0001;
  } // namespace

  GIFVolumetricDensityStatistics::GIFVolumetricDensityStatistics()
  {
    // The long name doubles as the option key: AddArguments registers it and
    // CalculateFeaturesUsingParameters looks it up, so changing it changes the command line.
    SetLongName("volume-density");
    SetShortName("volden");
    SetFeatureClassName("Morphological Density");
  }

  // Passes on the superclass part alone. A data member added to this class would have to be copied
  // here explicitly, and moved in the constructor below.
  GIFVolumetricDensityStatistics::GIFVolumetricDensityStatistics(const GIFVolumetricDensityStatistics &other)
    : Superclass(other)
  {
  }

  GIFVolumetricDensityStatistics::GIFVolumetricDensityStatistics(GIFVolumetricDensityStatistics &&other)
    : Superclass(std::move(other))
  {
  }

  GIFVolumetricDensityStatistics::~GIFVolumetricDensityStatistics() = default;

  std::vector<std::string> GIFVolumetricDensityStatistics::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  FeatureValueList GIFVolumetricDensityStatistics::CalculateFeatures(const Image::Pointer &image,
                                                                     const Image::Pointer &mask)
  {
    // Has to come first, because the dimension test below dereferences the image.
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), image, mask);
    FeatureValueList featureList;
    // Images below three dimensions give an empty list instead of an error. The test stands before
    // the full input check, which accepts 3-D input only.
    if (image->GetDimension() < 3)
      return featureList;
    CheckShapeFeatureInputs(GetFeatureClassName(), image, mask);
    const std::string prefix = FeatureDescriptionPrefix();

    // Everything is measured on the mask's region and the layer of 0 around it; views are read-only.
    const FeatureRegion region(image, mask, ShapeFeatureReach);
    // Pair sums that would not fit are refused before any mesh is built or any line written.
    GIFVolumetricDensityStatisticsParameters parameters;
    // Needs only the region's mask and the default memory limit, so it can run while the volume
    // and prefix in the parameters are still unset.
    CheckVolumeDensityStatisticMemory(region.GetMask(), parameters.memoryBytes);
    const vtkSmartPointer<vtkPolyData> surface = MaskSurface(region);
    if (surface->GetNumberOfPolys() == 0)
    {
      // Nothing encloses an empty surface: no hull, box or ellipsoid is fitted.
      std::cout << EnclosingEllipsoidStartText << std::endl;
      const double nan = std::numeric_limits<double>::quiet_NaN();
      // Every feature name is still reported, with NaN as its value, and in the same order as on
      // the full path: statistic names first, then shape names.
      for (const char *name : VolumeDensityStatisticNames)
        featureList.emplace_back(prefix + name, nan);
      for (const char *name : VolumetricDensityShapeFeatureNames)
        featureList.emplace_back(prefix + name, nan);
      return featureList;
    }
    double volume = 0.0, area = 0.0;
    MeshVolumeAndSurface(surface, volume, area);

    // Computed before the ellipsoid and the box because both take the hull's surface as input.
    const ConvexHull hull = ComputeConvexHull(surface);

    double ellipsoidVolume = 0.0, ellipsoidArea = 0.0;
    CalculateMinimumVolumeEnclosingEllipsoid(surface, ellipsoidVolume, ellipsoidArea, EllipsoidTolerance, hull.surface);
    double boxVolume = 0.0, boxArea = 0.0;
    CalculateOrientedMinimumBoundingBox(hull.surface, boxVolume, boxArea);

    // The volume is known only now. It and the prefix must be set before the statistic below reads
    // the parameters.
    parameters.volume = volume;
    parameters.prefix = prefix;
    // 3-D views only: the checks above have rejected every other dimension.
    AccessByItk(static_cast<const Image *>(region.GetImage().GetPointer()), [&](auto *typed) {
      // The lambda is instantiated for each image type the access covers. The compile-time test
      // drops the call for other dimensions, so the statistic is instantiated for 3-D images only.
      if constexpr (std::remove_pointer_t<decltype(typed)>::ImageDimension == 3)
        CalculateVolumeDensityStatistic(typed, region.GetMask(), parameters, featureList);
    });

    const MaskVoxelPositions positions = CollectMaskVoxelPositions(region, false);
    const std::array<double, 3> lambda = PrincipalAxisVariances(positions.valid);
    // Semi-axes of the ellipsoid that matches the voxel positions' variances: a variance of 9
    // gives a semi-axis of 6. The full axis length would be 4 times the root.
    const double a = 2 * std::sqrt(lambda[0]), b = 2 * std::sqrt(lambda[1]), c = 2 * std::sqrt(lambda[2]);
    const Vector3D spacing = mask->GetGeometry(0)->GetSpacing();
    // Edge lengths of the box aligned with the image axes. Both end indices belong to the mask,
    // hence the + 1: indices 3 to 7 at a spacing of 0.5 are 5 voxels, or 2.5 in length.
    double box[3];
    for (int i = 0; i < 3; ++i)
      box[i] = static_cast<double>(positions.highest[i] - positions.lowest[i] + 1) * spacing[i];
    const double X = box[0], Y = box[1], Z = box[2];

    // Volume and area ratios alternate, one pair per enclosing shape. The order must follow
    // VolumetricDensityShapeFeatureNames, because values and names are joined by index.
    const double values[] = {volume / (X * Y * Z),
                             area / (2 * X * Z + 2 * X * Y + 2 * Y * Z),
                             volume / boxVolume,
                             area / boxArea,
                             volume * 3 / (a * FourPi * b * c),
                             area / ApproximateEllipsoidSurface(a, b, c),
                             volume / ellipsoidVolume,
                             area / ellipsoidArea,
                             volume / hull.volume,
                             area / hull.area};
    // Catches a differing count at compile time, but not two entries in the wrong order.
    static_assert(std::size(values) == VolumetricDensityShapeFeatureNames.size());
    for (std::size_t i = 0; i < VolumetricDensityShapeFeatureNames.size(); ++i)
      featureList.emplace_back(prefix + VolumetricDensityShapeFeatureNames[i], values[i]);
    return featureList;
  }

  void GIFVolumetricDensityStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                        const Image::Pointer &mask,
                                                                        const Image::Pointer &,
                                                                        FeatureValueList &featureList)
  {
    // Without the option the caller's list is left untouched and nothing is logged.
    if (GetParameter().count(GetLongName()) == 0)
      return;
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), feature, mask);
    // CalculateFeatures repeats these checks. Running them here too means that rejected input
    // stops before the start text is logged. Lower dimensions skip the check, so they log start
    // and finish but add no features.
    if (feature->GetDimension() >= 3)
      CheckShapeFeatureInputs(GetFeatureClassName(), feature, mask);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << VolumetricDensityStartText;
    // Collected in a separate list first, so an exception during the calculation leaves the
    // caller's list as it was.
    const FeatureValueList features = CalculateFeatures(feature, mask);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << VolumetricDensityFinishedText;
  }

  // Gives no names in advance; they appear only with the values that CalculateFeatures returns.
  std::vector<std::string> GIFVolumetricDensityStatistics::GetFeatureNames() { return {}; }

  void GIFVolumetricDensityStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Volume-Density Statistic",
                       "calculates volume density based features", us::Any(), true, false, false);
  }
} // namespace vexo
