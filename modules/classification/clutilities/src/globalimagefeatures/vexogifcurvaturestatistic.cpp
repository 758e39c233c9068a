/*
 * Describes the shape of a mask by statistics of the curvature of its surface. CalculateFeatures
 * meshes the mask, lets one vtkCurvatures filter produce the point values for each kind of
 * curvature in turn, and passes them to ComputeCurvatureStatistics, which appends a fixed set of
 * values per kind. A surface without polygons still yields every entry, while an image with fewer
 * than three dimensions yields none. The parameter path adds an option test and log messages
 * around the same calculation.
 */
#include "vexogifcurvaturestatistic.h"

#include <vtkCurvatures.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include <quolog.h>

#include <cmath>
#include <limits>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexocurvaturestatistics.h"
#include "vexoshapefeaturesupport.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFCurvatureStatistic::CalculateFeaturesUsingParameters";

    /** Count and the sums of v, v^2 and v^3 of one group of values. */
    struct Moments
    {
      double count = 0.0, sum = 0.0, squares = 0.0, cubes = 0.0;

      void Add(double v)
      {
        count += 1.0;
        sum += v;
        squares += v * v;
        cubes += v * v * v;
      }

      /** Mean, standard deviation and skewness with divisor `count`. */
      std::array<double, 3> Statistics() const
      {
        const double mean = sum / count;
        const double variance = squares / count - mean * mean;
        // Rounding can leave a group without spread slightly below 0.
        const double deviation = std::sqrt(variance < 0.0 ? 0.0 : variance);
        const double skewness =
          (cubes / count - 3 * mean * deviation * deviation - mean * mean * mean) / (deviation * deviation * deviation);
        return {mean, deviation, skewness};
      }
    };

    // The number is a position in CurvatureKinds, whose text names the features, so the cases must
    // follow the order of that list. Any number above 2 selects the maximum curvature.
    void SetCurvatureType(vtkCurvatures *curvatures, std::size_t kind)
    {
      switch (kind)
      {
        case 0:
          curvatures->SetCurvatureTypeToMean();
          break;
        case 1:
          curvatures->SetCurvatureTypeToGaussian();
          break;
        case 2:
          curvatures->SetCurvatureTypeToMinimum();
          break;
        default:
          curvatures->SetCurvatureTypeToMaximum();
          break;
      }
    }
  } // namespace

  // Accepts a null array and treats it like an empty one: the minimum stays at the largest double,
  // the maximum at its negative, and the other nine values are NaN. A value of 0 counts in the
  // overall group only. For -2, 0 and 4 the overall mean is 2 / 3, the positive mean 4 and the
  // negative mean -2.
  void ComputeCurvatureStatistics(vtkDataArray *values,
                                  const std::string &kind,
                                  const std::string &prefix,
                                  FeatureValueList &featureList)
  {
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    Moments all, positive, negative;
    const vtkIdType count = values != nullptr ? values->GetNumberOfTuples() : 0;
    for (vtkIdType i = 0; i < count; ++i)
    {
      const double v = values->GetComponent(i, 0);
      if (minimum > v)
        minimum = v;
      if (v > maximum)
        maximum = v;
      all.Add(v);
      if (v > 0)
        positive.Add(v);
      if (v < 0)
        negative.Add(v);
    }

    const std::array<double, 3> a = all.Statistics(), p = positive.Statistics(), n = negative.Statistics();
    // The order has to match CurvatureStatisticNames: the extremes, then mean, deviation and
    // skewness of all, of the positive and of the negative values. The assertion below checks the
    // number of entries but not their order.
    const double statistics[] = {minimum, maximum, a[0], a[1], a[2], p[0], p[1], p[2], n[0], n[1], n[2]};
    static_assert(std::size(statistics) == CurvatureStatisticNames.size());
    for (std::size_t i = 0; i < CurvatureStatisticNames.size(); ++i)
      featureList.emplace_back(prefix + CurvatureStatisticNames[i] + kind + CurvatureNameSuffix, statistics[i]);
  }

  GIFCurvatureStatistic::GIFCurvatureStatistic()
  {
    SetLongName("curvature");
    SetShortName("cur");
    SetFeatureClassName("Curvature Feature");
  }

  GIFCurvatureStatistic::GIFCurvatureStatistic(const GIFCurvatureStatistic &other) : Superclass(other) {}

  GIFCurvatureStatistic::GIFCurvatureStatistic(GIFCurvatureStatistic &&other) : Superclass(std::move(other)) {}

  GIFCurvatureStatistic::~GIFCurvatureStatistic() = default;

  std::vector<std::string> GIFCurvatureStatistic::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFCurvatureStatistic::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    // The images must be known to exist before the dimension is read from one of them. The size
    // check waits until after the dimension test, so flat images return an empty list without it.
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), image, mask);
    FeatureValueList featureList;
    if (image->GetDimension() < 3)
      return featureList;
    CheckShapeFeatureMaskSize(GetFeatureClassName(), image, mask);
    const std::string prefix = FeatureDescriptionPrefix();

    // The mesh of the mask's region: the same points as that of the whole mask.
    const vtkSmartPointer<vtkPolyData> surface = MaskSurface(FeatureRegion(image, mask, ShapeFeatureReach));
    // The curvature filter needs triangles; a surface without any has no values of either kind.
    vtkSmartPointer<vtkCurvatures> curvatures;
    if (surface->GetNumberOfPolys() > 0)
    {
      curvatures = vtkSmartPointer<vtkCurvatures>::New();
      curvatures->SetInputData(surface);
    }
    for (std::size_t kind = 0; kind < CurvatureKinds.size(); ++kind)
    {
      vtkDataArray *values = nullptr;
      if (curvatures)
      {
        // One filter serves all kinds: changing the type makes the following Update() compute the
        // scalars anew from the same surface.
        SetCurvatureType(curvatures, kind);
        curvatures->Update();
        // The array belongs to the filter's output and is borrowed here, so it has to be evaluated
        // before the next pass updates the filter.
        values = curvatures->GetOutput()->GetPointData()->GetScalars();
      }
      ComputeCurvatureStatistics(values, CurvatureKinds[kind], prefix, featureList);
    }
    return featureList;
  }

  // Uses the ordinary mask and ignores the third image, the reverse of the co-occurrence classes.
  void GIFCurvatureStatistic::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                               const Image::Pointer &mask,
                                                               const Image::Pointer &,
                                                               FeatureValueList &featureList)
  {
    if (GetParameter().count(GetLongName()) == 0)
      return;
    // CalculateFeatures makes these checks as well. Making them here first means that unsuitable
    // images fail before the start message is logged.
    CheckShapeFeatureImagesGiven(GetFeatureClassName(), feature, mask);
    if (feature->GetDimension() >= 3)
      CheckShapeFeatureMaskSize(GetFeatureClassName(), feature, mask);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << CurvatureStartText;
    const FeatureValueList features = CalculateFeatures(feature, mask);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << CurvatureFinishedText;
  }

  std::vector<std::string> GIFCurvatureStatistic::GetFeatureNames() { return {}; }

  // The long name registered here is the key that CalculateFeaturesUsingParameters tests for.
  void GIFCurvatureStatistic::AddArguments(vexoCommandLineParser &parser)
  {
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Curvature of Surface as feature",
                       "calculates shape curvature based features", us::Any(), true, false, false);
  }
} // namespace vexo
