#ifndef VEXOGIFGREYLEVELDISTANCEZONE_H
#define VEXOGIFGREYLEVELDISTANCEZONE_H

#include "vexoabstractglobalimagefeature.h"

#include <Eigen/Dense>

#include <itkImage.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vexogreylevelgrid.h"

namespace vexo
{
  /** Texts of the class's log lines. */
  constexpr const char *DistanceZoneStartText = "Start calculating Grey Level Distance Zone ....";
  constexpr const char *DistanceZoneFinishedText = "Finished calculating Grey Level Distance Zone.";
  constexpr const char *DistanceZoneMaximumDistanceText = "Maximum Distance: ";
  /** The warning for zones at distance 0: "<zones><text><voxels><end>". */
  constexpr const char *DistanceZoneLeftOutText = " zones of the mask (";
  constexpr const char *DistanceZoneLeftOutEnd =
    " voxels) lie outside the mask the distances are measured in and are left out of the distance-zone matrix";

  /** Texts of the errors. */
  constexpr const char *DistanceZoneNoImageText = "Grey level distance zone: no image given";
  constexpr const char *DistanceZoneNoMaskText = "Grey level distance zone: no mask given";
  constexpr const char *DistanceZoneMaskSizeText =
    "Grey level distance zone: the mask must have the image's size; mask size ";
  constexpr const char *DistanceZoneMorphMaskSizeText =
    "Grey level distance zone: the morphological mask must have the mask's size; morphological mask size ";

  /** The 18 distance-zone values; the names add "Grey Level Entropy", a copy of the last value. */
  constexpr std::size_t NumberOfDistanceZoneValues = 18;
  constexpr std::size_t NumberOfDistanceZoneFeatures = 19;
  extern const std::array<const char *, NumberOfDistanceZoneFeatures> DistanceZoneFeatureNames;

  /** What the distance-zone class hands to its computation. */
  struct DistanceZoneSettings
  {
    /** The mask the distances are measured in: the morphological mask when one is set, else the mask. */
    Image::Pointer DistanceMask;
    itk::SmartPointer<IntensityQuantifier> Quantifier;
    int Direction = 0;
    std::uint32_t Bins = 1;
    std::string Prefix;
  };

  /** A grey-level distance-zone matrix: element (g, c) counts the zones of grey level g whose smallest
   *  distance to the border is c + 1, and the voxels of the counted zones. */
  struct DistanceZoneMatrixHolder
  {
    /** A zero matrix of greyLevels x distanceColumns; std::bad_alloc when it cannot be held. */
    DistanceZoneMatrixHolder(int greyLevels, std::int64_t distanceColumns);

    int GreyLevels;
    std::int64_t DistanceColumns;
    std::uint64_t VoxelCount = 0;
    Eigen::MatrixXd Matrix;
  };

  /** Zones that have no column: some voxel of theirs lies at distance 0. */
  struct LeftOutZones
  {
    std::uint64_t Zones = 0;
    std::uint64_t Voxels = 0;
  };

  /** The 18 values of a distance-zone matrix, in the order of DistanceZoneFeatureNames. */
  using DistanceZoneFeatureValues = std::array<double, NumberOfDistanceZoneValues>;

  /**
   * Finds the zones of `grid` linked by `steps` (see WalkZones; the grid is used up) and counts each
   * under its grey level and the smallest of `distances` (laid out as the grid) over its voxels, with
   * its voxels. A zone at a distance beyond the last column is counted in it; a zone at distance 0 is
   * not counted and is returned instead.
   */
  LeftOutZones CalculateDistanceZoneMatrix(GreyLevelGrid &grid,
                                           const std::vector<std::uint16_t> &distances,
                                           const std::vector<std::int64_t> &steps,
                                           DistanceZoneMatrixHolder &holder);

  /** The 18 values of a filled holder, added into `values` (which the caller sets to 0). */
  void CalculateDistanceZoneFeatureValues(const DistanceZoneMatrixHolder &holder, DistanceZoneFeatureValues &values);

  /** Appends the 19 pairs (prefix + name, value) to `list`. */
  void AppendDistanceZoneFeatures(const DistanceZoneFeatureValues &values, const std::string &prefix, FeatureValueList &list);

  /** The matrix of `grid` (used up) with the `distances` of its voxels and a largest distance of
   *  `maximumDistance`, evaluated and appended to `featureList`; left-out zones are logged as a warning. */
  void CalculateDistanceZoneFeaturesOfGrid(GreyLevelGrid &grid,
                                           const std::vector<std::uint16_t> &distances,
                                           int maximumDistance,
                                           const std::vector<std::array<std::int64_t, 3>> &offsets,
                                           const DistanceZoneSettings &settings,
                                           FeatureValueList &featureList);

  /**
   * Appends the 19 distance-zone values of `image` inside `mask` (voxels whose mask value as unsigned
   * short is not 0) to `featureList`, each named `settings.Prefix` + name. Grey levels are the bins of
   * `settings.Quantifier`; zones are linked as in the size-zone computation; a zone's distance is the
   * smallest distance to the border of `settings.DistanceMask` over its voxels. Throws
   * vexo::Exception, with `featureList` unchanged, for a missing mask, a mask of another size than the
   * image or a distance mask of another size than the mask.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelDistanceZoneFeatures(const itk::Image<TPixel, VDimension> *image,
                                              Image::Pointer mask,
                                              FeatureValueList &featureList,
                                              DistanceZoneSettings settings);

  /** Grey-level distance-zone features: 19 values of the matrix of zones by grey level and distance
   *  to the border of the region. */
  class GIFGreyLevelDistanceZone : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFGreyLevelDistanceZone;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFGreyLevelDistanceZone"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFGreyLevelDistanceZone();
    GIFGreyLevelDistanceZone(const GIFGreyLevelDistanceZone &other);
    GIFGreyLevelDistanceZone(GIFGreyLevelDistanceZone &&other);
    ~GIFGreyLevelDistanceZone() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** Distances are measured in the morphological mask when one is set, else in `mask`. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; computes within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The features with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const Image::Pointer &image, const Image::Pointer &mask);
  };
} // namespace vexo

#endif
