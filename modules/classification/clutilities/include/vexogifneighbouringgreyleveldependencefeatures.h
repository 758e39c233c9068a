#ifndef VEXOGIFNEIGHBOURINGGREYLEVELDEPENDENCEFEATURES_H
#define VEXOGIFNEIGHBOURINGGREYLEVELDEPENDENCEFEATURES_H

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
  /** Texts of the class's progress log lines. */
  constexpr const char *DependenceStartText = "Start calculating NGLD";
  constexpr const char *DependenceFinishedText = "Finished calculating NGLD";

  /** Texts of the errors. */
  constexpr const char *DependenceNoImageText = "Neighbouring grey-level dependence: no image given";
  constexpr const char *DependenceNoMaskText = "Neighbouring grey-level dependence: no mask given";
  constexpr const char *DependenceMaskSizeText =
    "Neighbouring grey-level dependence: the mask must have the image's size; mask size ";
  /** Follows "Option \"<prefix>::range\"" and precedes the refused value. */
  constexpr const char *DependenceRangeText = ": the range must be a finite number from 0 to 2147483647, got ";

  /** The fewest columns a dependence matrix has: 0 to 36 dependent neighbours. */
  constexpr std::int64_t MinimumDependenceColumns = 37;

  /** The 24 dependence features in the order of DependenceFeatureValues. */
  constexpr std::size_t NumberOfDependenceFeatures = 24;
  extern const std::array<const char *, NumberOfDependenceFeatures> DependenceFeatureNames;

  /** What the dependence class hands to its computation. */
  struct DependenceSettings
  {
    double Range = 1.0;
    int Direction = 0;
    int Tolerance = 0;
    double Minimum = 0.0;
    double Maximum = 0.0;
    int Bins = 1;
    std::string Prefix;
  };

  /**
   * A neighbouring grey-level dependence matrix with what it is counted against. Element (g, k)
   * counts the neighbourhoods whose centre has grey level g and k dependent neighbours (k beyond the
   * last column is counted in it). Grey levels are `bins` levels of width (maximum - minimum) / bins
   * from `minimum`.
   */
  struct DependenceMatrixHolder
  {
    /** A zero matrix of bins x dependenceColumns; std::bad_alloc when it cannot be held. */
    DependenceMatrixHolder(double minimum, double maximum, int bins, std::int64_t dependenceColumns);

    double Minimum;
    double Maximum;
    double BinSize;
    std::int64_t DependenceColumns;
    int Bins;
    Eigen::MatrixXd Matrix;
    /** Voxels of a full neighbourhood without its centre; a double, since a large range exceeds any integer. */
    double ExpectedNeighbourhoodSize = 1.0;
    std::uint64_t NeighbourVoxels = 0;
    std::uint64_t DependentNeighbourVoxels = 0;
    std::uint64_t Neighbourhoods = 0;
    std::uint64_t CompleteNeighbourhoods = 0;
  };

  /** The 24 values of a dependence matrix, in the order of DependenceFeatureNames. */
  using DependenceFeatureValues = std::array<double, NumberOfDependenceFeatures>;

  /** The neighbourhood radius along each axis: `range` on the axes of a `dimension`-D image, 0 on the
   *  axis direction - 2 that directions 2 to dimension + 1 leave out, and 0 on absent axes. */
  std::array<std::int64_t, 3> DependenceRadii(int range, int direction, unsigned int dimension);

  /** Voxels of a box of the given radii, centre included. */
  double DependenceNeighbourhoodVoxels(const std::array<std::int64_t, 3> &radii);

  /** The columns a matrix needs for a neighbourhood of `neighbourhoodVoxels` voxels and
   *  `maskedVoxels` masked voxels: max(37, min(both)), since no count exceeds either minus 1. */
  std::int64_t DependenceColumnsFor(double neighbourhoodVoxels, std::uint64_t maskedVoxels);

  /**
   * Counts every voxel of `grid` as a centre into `holder`: a neighbour of the box of `radii` around
   * it is missing when it lies outside the grid's region or is Outside, and dependent when its grey
   * level differs from the centre's by at most `tolerance`. Adds to the matrix; sets the counters
   * and the expected neighbourhood size.
   */
  void CalculateDependenceMatrix(const GreyLevelGrid &grid,
                                 int tolerance,
                                 const std::array<std::int64_t, 3> &radii,
                                 DependenceMatrixHolder &holder);

  /** The 24 values of a filled holder, added into `values` (which the caller sets to 0). */
  void EvaluateDependenceMatrix(const DependenceMatrixHolder &holder, DependenceFeatureValues &values);

  /** Appends the 24 pairs (prefix + name, value) to `list`. */
  void AppendDependenceFeatures(const DependenceFeatureValues &values, const std::string &prefix, FeatureValueList &list);

  /** Whether `range` is a finite number from 0 to the largest int. */
  bool IsValidDependenceRange(double range);

  /** The matrix of `grid` (made with the settings' grey levels) under the settings' range, direction
   *  and tolerance, evaluated and appended to `featureList`. */
  void CalculateDependenceFeaturesOfGrid(const GreyLevelGrid &grid,
                                         const DependenceSettings &settings,
                                         FeatureValueList &featureList);

  /**
   * Appends the 24 dependence values of `image` inside `mask` (voxels whose mask value as unsigned
   * short is not 0) to `featureList`, each named `settings.Prefix` + name. The neighbourhood is the
   * box of radius `settings.Range` (truncated toward zero) less the axis that the direction drops.
   * Throws vexo::Exception, with `featureList` unchanged, for a missing mask or a mask of another size.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateDependenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                   Image::Pointer mask,
                                   FeatureValueList &featureList,
                                   DependenceSettings settings);

  /** Neighbouring grey-level dependence features: 24 values of the dependence matrix, once per range. */
  class GIFNeighbouringGreyLevelDependenceFeature : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFNeighbouringGreyLevelDependenceFeature;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFNeighbouringGreyLevelDependenceFeature"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFNeighbouringGreyLevelDependenceFeature();
    GIFNeighbouringGreyLevelDependenceFeature(const GIFNeighbouringGreyLevelDependenceFeature &other);
    GIFNeighbouringGreyLevelDependenceFeature(GIFNeighbouringGreyLevelDependenceFeature &&other);
    ~GIFNeighbouringGreyLevelDependenceFeature() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** Throws vexo::Exception for a range that is not finite, below 0 or beyond the int range. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: once per value of
     *  "::range" (1 when absent), all checked first; computes within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    /** Registers the switch, "::range" unless an option of that name exists already (the difference
     *  class shares it), and the quantifier options. */
    void AddArguments(vexoCommandLineParser &parser) override;

    virtual double GetRange() const { return m_Range; }
    virtual void SetRange(double range);
    virtual int GetAlpha() const { return m_Alpha; }
    /** Stored and copied only: the computation always uses the dependence tolerance 0. */
    virtual void SetAlpha(int alpha);

  private:
    void CheckRange(double range) const;
    /** The features with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const Image::Pointer &image, const Image::Pointer &mask);

    double m_Range = 1.0;
    int m_Alpha = 0;
  };
} // namespace vexo

#endif
