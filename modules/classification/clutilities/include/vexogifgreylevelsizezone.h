#ifndef VEXOGIFGREYLEVELSIZEZONE_H
#define VEXOGIFGREYLEVELSIZEZONE_H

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
  /** Texts of the class's progress log lines (two blanks after "calculating": the established text). */
  constexpr const char *SizeZoneStartText = "Start calculating  Grey leve size zone ...";
  constexpr const char *SizeZoneFinishedText = "Finished calculating Grey level size zone ...";
  /** The function name under which the offsets in use are logged. */
  constexpr const char *SizeZoneOffsetsFunction = "CalculateGreyLevelSizeZoneFeatures";

  /** Texts of the errors. */
  constexpr const char *SizeZoneNoImageText = "Grey level size zone: no image given";
  constexpr const char *SizeZoneNoMaskText = "Grey level size zone: no mask given";
  constexpr const char *SizeZoneMaskSizeText = "Grey level size zone: the mask must have the image's size; mask size ";

  /** The 18 size-zone features in the order of SizeZoneFeatureValues. */
  constexpr std::size_t NumberOfSizeZoneFeatures = 18;
  extern const std::array<const char *, NumberOfSizeZoneFeatures> SizeZoneFeatureNames;

  /** What the size-zone class hands to its computation. */
  struct SizeZoneSettings
  {
    int Direction = 0;
    double Minimum = 0.0;
    double Maximum = 0.0;
    int Bins = 1;
    std::string Prefix;
  };

  /**
   * A grey-level size-zone matrix: element (g, c) counts the zones of grey level g whose size is
   * ZoneSizes[c] voxels. Only sizes that occur have a column, in increasing order; a size that does
   * not occur would add exactly 0 to every value.
   */
  struct SizeZoneMatrixHolder
  {
    /** A zero matrix of bins rows and one column per zone size; std::bad_alloc when it cannot be held. */
    SizeZoneMatrixHolder(double minimum, double maximum, int bins, std::vector<std::int64_t> zoneSizes);

    double Minimum;
    double Maximum;
    double BinSize;
    int Bins;
    std::vector<std::int64_t> ZoneSizes;
    Eigen::MatrixXd Matrix;
  };

  /** The 18 values of a size-zone matrix, in the order of SizeZoneFeatureNames. */
  using SizeZoneFeatureValues = std::array<double, NumberOfSizeZoneFeatures>;

  /** The zones of `grid` linked by `steps` (see WalkZones; the grid is used up), counted by grey level
   *  and size into a matrix of `bins` grey levels from `minimum` to `maximum`. */
  SizeZoneMatrixHolder CalculateSizeZoneMatrix(GreyLevelGrid &grid,
                                               const std::vector<std::int64_t> &steps,
                                               double minimum,
                                               double maximum,
                                               int bins);

  /** The 18 values of a filled holder, added into `values` (which the caller sets to 0). */
  void CalculateSizeZoneFeatureValues(const SizeZoneMatrixHolder &holder, SizeZoneFeatureValues &values);

  /** Appends the 18 pairs (prefix + name, value) to `list`. */
  void AppendSizeZoneFeatureValues(const SizeZoneFeatureValues &values, const std::string &prefix, FeatureValueList &list);

  /** The zones of `grid` (used up) linked by `offsets`, each in both signs, counted, evaluated and
   *  appended to `featureList`; the offsets are logged. */
  void CalculateSizeZoneFeaturesOfGrid(GreyLevelGrid &grid,
                                       const std::vector<std::array<std::int64_t, 3>> &offsets,
                                       const SizeZoneSettings &settings,
                                       FeatureValueList &featureList);

  /**
   * Appends the 18 size-zone values of `image` inside `mask` (voxels whose mask value as unsigned
   * short is not 0) to `featureList`, each named `settings.Prefix` + name. Zones are linked through
   * the radius-1 neighbourhood narrowed by the direction: 1 links only along the third axis (in 2-D
   * not at all, so every voxel is a zone), 2 to 4 keep zones within planes of constant first, second
   * or third index. Throws vexo::Exception, with `featureList` unchanged, for a missing mask or a
   * mask of another size.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelSizeZoneFeatures(const itk::Image<TPixel, VDimension> *image,
                                          Image::Pointer mask,
                                          FeatureValueList &featureList,
                                          SizeZoneSettings settings);

  /** Grey-level size-zone features: 18 values of the matrix of zones by grey level and size. */
  class GIFGreyLevelSizeZone : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFGreyLevelSizeZone;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFGreyLevelSizeZone"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFGreyLevelSizeZone();
    GIFGreyLevelSizeZone(const GIFGreyLevelSizeZone &other);
    GIFGreyLevelSizeZone(GIFGreyLevelSizeZone &&other);
    ~GIFGreyLevelSizeZone() override;

    std::vector<std::string> GetClassHierarchy() const override;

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
