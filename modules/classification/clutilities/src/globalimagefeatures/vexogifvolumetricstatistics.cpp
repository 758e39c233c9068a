/*
 * Computes size, shape and principal-axis features of a 3-D mask. CalculateFeatures first lets the
 * voxel measurements fill the list, reads the voxel volume and surface back from fixed positions
 * in it, and then combines them with the mesh volume and surface into the shape ratios. The axis
 * features come from the variances of the voxel positions, once without and once with the voxels
 * whose intensity is NaN. CalculateFeaturesUsingParameters wraps this for option-driven runs and
 * appends to the caller's list.
 */
#include "vexogifvolumetricstatistics.h"

#include <vtkPolyData.h>

#include <quolog.h>

#include <cmath>
#include <type_traits>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"
#include "vexoshapefeaturesupport.h"
#include "vexovoxelshapemeasures.h"

namespace vexo
{
  namespace
  {
    constexpr const char *CalculateFunction = "vexo::GIFVolumetricStatistics::CalculateFeatures";
    constexpr const char *UsingParametersFunction = "vexo::GIFVolumetricStatistics::CalculateFeaturesUsingParameters";

    constexpr double Pi = 3.141592653589793;
    // Equals 36 pi, the factor that makes Compactness2 equal 1 for a sphere, where the surface
    // cubed is 36 pi times the volume squared.
    constexpr double ThirtySixPi = 113.09733552923255;
    constexpr double ThreeOverFourPi = 0.238732414637843;
    constexpr double TwoThirds = 2.0 / 3.0;
    constexpr double OneThird = 1.0 / 3.0;

    // The shape ratios, each evaluated in the order the feature definitions give.
    double Compactness2(double volume, double surface) { return volume * ThirtySixPi * volume / surface / surface / surface; }
    // Dimensionless, so scaling the shape does not change it. A sphere gives 1 / (6 pi), about
    // 0.053.
    double Compactness1(double volume, double surface) { return volume / (std::pow(surface, 1.5) * std::sqrt(Pi)); }
    // The exponent is 2/3 here, not 1.5, so the result depends on the length unit: doubling all
    // lengths multiplies it by 2^(5/3), about 3.17. It is reported next to Compactness1 as a
    // feature of its own.
    double Compactness1Old(double volume, double surface) { return volume / (std::pow(surface, TwoThirds) * std::sqrt(Pi)); }
    // Surface of the sphere with the same volume, divided by the actual surface. A sphere gives 1;
    // a unit cube gives 6^(2/3) * pi^(1/3) / 6, about 0.806.
    double Sphericity(double volume, double surface) { return std::pow(6 * volume, TwoThirds) * std::pow(Pi, OneThird) / surface; }
    // Takes the Compactness2 value, not volume and surface. A sphere gives 0; a unit cube has a
    // Compactness2 of about 0.524, which gives about 0.241.
    double Asphericity(double compactness2) { return std::pow(1 / compactness2, OneThird) - 1; }
    double SphericalDisproportion(double volume, double surface)
    {
      // The reciprocal of Sphericity. The actual surface and the equal-volume sphere's surface are
      // both divided by 4 pi, which leaves the squared radius in the denominator. A unit cube
      // gives about 1.241.
      return (surface * 0.25 / Pi) / std::pow(volume * ThreeOverFourPi, TwoThirds);
    }

    /** Axis lengths, elongation and flatness of one set of voxel positions. */
    std::array<double, 5> PrincipalAxes(const std::vector<double> &positions)
    {
      const std::array<double, 3> lambda = PrincipalAxisVariances(positions);
      // Full axis lengths, twice the semi-axes. Variances of 9, 4 and 1 give lengths 12, 8 and 4,
      // an elongation of 2/3 and a flatness of 1/3.
      const double major = 4 * std::sqrt(lambda[0]);
      const double minor = 4 * std::sqrt(lambda[1]);
      const double least = 4 * std::sqrt(lambda[2]);
      double elongation = 0.0, flatness = 0.0;
      // A single voxel has no variance at all. Its ratios then stay 0 instead of becoming 0 / 0.
      if (major != 0.0)
      {
        elongation = std::sqrt(lambda[1] / lambda[0]);
        flatness = std::sqrt(lambda[2] / lambda[0]);
      }
      return {major, minor, least, elongation, flatness};
    }
  } // namespace

  GIFVolumetricStatistics::GIFVolumetricStatistics()
  {
    SetLongName("volume");
    SetShortName("vol");
    SetFeatureClassName("Volumetric Features");
  }

  GIFVolumetricStatistics::GIFVolumetricStatistics(const GIFVolumetricStatistics &other) : Superclass(other) {}

  GIFVolumetricStatistics::GIFVolumetricStatistics(GIFVolumetricStatistics &&other) : Superclass(std::move(other)) {}

  GIFVolumetricStatistics::~GIFVolumetricStatistics() = default;

  std::vector<std::string> GIFVolumetricStatistics::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFVolumetricStatistics::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), image, mask);
    FeatureValueList featureList;
    // Fewer than three dimensions is not an error here: the caller gets an empty list.
    if (image->GetDimension() < 3)
      return featureList;
    CheckShapeFeatureInputs(GetFeatureClassName(), image, mask);
    const std::string prefix = FeatureDescriptionPrefix();

    // Everything is measured on the mask's region and the layer of 0 around it; views are read-only.
    const FeatureRegion region(image, mask, ShapeFeatureReach);
    const Image *regionImage = region.GetImage().GetPointer();
    const Image *regionMask = region.GetMask().GetPointer();

    // The voxel measurements: 3-D views only, the checks above have rejected every other dimension.
    AccessByItk(regionImage, [&](auto *typed) {
      // Decided at compile time, so the voxel measurement is not instantiated for views of another
      // dimension.
      if constexpr (std::remove_pointer_t<decltype(typed)>::ImageDimension == 3)
        CalculateVoxelVolume(typed, region.GetMask(), featureList, prefix);
    });
    // Dispatches on the mask's pixel type, whereas the call above dispatches on the image's. The
    // two calls must keep this order, because their entries are read back by position below.
    AccessByItk(regionMask, [&](auto *typed) {
      if constexpr (std::remove_pointer_t<decltype(typed)>::ImageDimension == 3)
        CalculateVoxelShapeMeasures(typed, region.GetImage(), featureList, prefix);
    });

    double meshVolume = 0.0, meshSurface = 0.0;
    MeshVolumeAndSurface(MaskSurface(region), meshVolume, meshSurface);

    // Positions count from the start of the list, which was empty before the two calls above:
    // entry 1 is used as the voxel volume and entry 3 as the voxel surface. Adding or moving a
    // feature ahead of them changes what every voxel-based ratio below is computed from.
    const double voxelVolume = featureList[1].second;
    const double voxelSurface = featureList[3].second;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction)
      << "Surface: " << voxelSurface << " Volume: " << voxelVolume;

    // Passing true is needed for the uncorrected axes, which read the `all` positions; `valid`
    // leaves out voxels with NaN intensity.
    const MaskVoxelPositions positions = CollectMaskVoxelPositions(region, true);
    const std::array<double, 5> axes = PrincipalAxes(positions.valid);
    // Without NaN intensities both sets are the same points.
    const std::array<double, 5> uncorrectedAxes =
      positions.all.size() == positions.valid.size() ? axes : PrincipalAxes(positions.all);

    // V and A come from the mesh, Vv and Av from the voxels. The ratios below use three pairings:
    // voxel volume with mesh surface, mesh with mesh, and voxel with voxel.
    const double V = meshVolume, A = meshSurface, Vv = voxelVolume, Av = voxelSurface;
    // Joined with VolumetricMeshAndAxisFeatureNames by index, so a new value needs its name at the
    // same place there. The last ten entries are the five axis values without and then with the
    // NaN voxels.
    const double values[] = {V,
                             A,
                             A / V,
                             Sphericity(Vv, A),
                             Sphericity(V, A),
                             Asphericity(Compactness2(Vv, A)),
                             Asphericity(Compactness2(V, A)),
                             Compactness1(Vv, A),
                             Compactness1Old(Vv, A),
                             Compactness2(Vv, A),
                             Compactness1(V, A),
                             Compactness2(V, A),
                             SphericalDisproportion(Vv, A),
                             SphericalDisproportion(V, A),
                             Av / Vv,
                             Sphericity(Vv, Av),
                             Asphericity(Compactness2(Vv, Av)),
                             Compactness1(Vv, Av),
                             Compactness1Old(Vv, Av),
                             Compactness2(Vv, Av),
                             SphericalDisproportion(Vv, Av),
                             axes[0],
                             axes[1],
                             axes[2],
                             axes[3],
                             axes[4],
                             uncorrectedAxes[0],
                             uncorrectedAxes[1],
                             uncorrectedAxes[2],
                             uncorrectedAxes[3],
                             uncorrectedAxes[4]};
    // Compares only the number of entries; a swapped pair would still compile and be reported
    // under the wrong names.
    static_assert(std::size(values) == VolumetricMeshAndAxisFeatureNames.size());
    for (std::size_t i = 0; i < VolumetricMeshAndAxisFeatureNames.size(); ++i)
      featureList.emplace_back(prefix + VolumetricMeshAndAxisFeatureNames[i], values[i]);
    return featureList;
  }

  void GIFVolumetricStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                 const Image::Pointer &mask,
                                                                 const Image::Pointer &,
                                                                 FeatureValueList &featureList)
  {
    // The presence of the key is enough; its value is not looked at.
    if (GetParameter().count(GetLongName()) == 0)
      return;
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), feature, mask);
    // Done ahead of the start text, so that input the check rejects is not logged as a started
    // calculation. A 2-D image passes by and ends with no features added.
    if (feature->GetDimension() >= 3)
      CheckShapeFeatureInputs(GetFeatureClassName(), feature, mask);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << VolumetricStartText;
    const FeatureValueList features = CalculateFeatures(feature, mask);
    // Appends, so features already in the list from other calculations are kept.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << VolumetricFinishedText;
  }

  std::vector<std::string> GIFVolumetricStatistics::GetFeatureNames() { return {}; }

  void GIFVolumetricStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    // Registered under the long name, the same key that CalculateFeaturesUsingParameters searches
    // for.
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Volume-Statistic",
                       "calculates volume based features", us::Any(), true, false, false);
  }
} // namespace vexo
