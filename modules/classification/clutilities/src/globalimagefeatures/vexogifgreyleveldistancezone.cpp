/*
 * Describes a masked image by its zones, groups of connected voxels of one grey level, and by how
 * near each zone comes to the mask border. The feature class prepares the quantifier and settings
 * and dispatches on pixel type; the typed code then builds a grey level grid and matching
 * distances and returns to CalculateDistanceZoneFeaturesOfGrid. There the zones are counted in a
 * matrix of grey level by distance, the matrix is reduced to an array of values, and these are
 * appended under their names. Value and name are linked by array index alone.
 */
#include "vexogifgreyleveldistancezone.h"

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFGreyLevelDistanceZone::CalculateFeaturesUsingParameters";
    constexpr const char *ComputationFunction = "CalculateGreyLevelDistanceZoneFeatures";
  } // namespace

  // The order is fixed by the indices used in CalculateDistanceZoneFeatureValues; for example,
  // values[12] is written there as the zone percentage. The last name has no value slot of its
  // own.
  const std::array<const char *, NumberOfDistanceZoneFeatures> DistanceZoneFeatureNames = {
    "Small Distance Emphasis",
    "Large Distance Emphasis",
    "Low Grey Level Emphasis",
    "High Grey Level Emphasis",
    "Small Distance Low Grey Level Emphasis",
    "Small Distance High Grey Level Emphasis",
    "Large Distance Low Grey Level Emphasis",
    "Large Distance High Grey Level Emphasis",
    "Grey Level Non-Uniformity",
    "Grey Level Non-Uniformity Normalized",
    "Distance Size Non-Uniformity",
    "Distance Size Non-Uniformity Normalized",
    "Zone Percentage",
    "Grey Level Mean",
    "Grey Level Variance",
    "Zone Distance Mean",
    "Zone Distance Variance",
    "Zone Distance Entropy",
    "Grey Level Entropy",
  };

  // Rows are grey levels and columns are distances, both counted from 1 in the formulas: row 0 is
  // level 1 and column 0 is distance 1. An empty dimension is refused before the matrix is
  // allocated.
  DistanceZoneMatrixHolder::DistanceZoneMatrixHolder(int greyLevels, std::int64_t distanceColumns)
    : GreyLevels(greyLevels), DistanceColumns(distanceColumns)
  {
    if (greyLevels < 1 || distanceColumns < 1)
      vexoThrow() << "Grey level distance zone: the matrix needs at least one grey level and one distance, got "
                  << greyLevels << " x " << distanceColumns;
    Matrix = Eigen::MatrixXd::Zero(greyLevels, static_cast<Eigen::Index>(distanceColumns));
  }

  // Counts each zone once, at the smallest distance found among its voxels: distances 3, 1 and 2
  // put the zone in column 0. The first callback sees the voxels of a zone one by one, and the
  // second closes the zone with its level and size. The variable zoneDistance carries the minimum
  // between them.
  LeftOutZones CalculateDistanceZoneMatrix(GreyLevelGrid &grid,
                                           const std::vector<std::uint16_t> &distances,
                                           const std::vector<std::int64_t> &steps,
                                           DistanceZoneMatrixHolder &holder)
  {
    // The largest 16-bit value, so that the first voxel's distance replaces it in std::min.
    constexpr std::uint16_t NoVoxelYet = std::numeric_limits<std::uint16_t>::max();
    const std::int64_t lastColumn = holder.Matrix.cols() - 1;
    LeftOutZones leftOut;
    std::uint16_t zoneDistance = NoVoxelYet;
    WalkZones(
      grid, steps,
      [&](std::int64_t position) { zoneDistance = std::min(zoneDistance, distances[static_cast<std::size_t>(position)]); },
      [&](std::uint32_t level, std::int64_t size) {
        // A distance of 0 has no column, as it would give index -1. Such a zone touches a voxel
        // the distance image marks 0, which can happen when a separate morphological mask is used;
        // it is reported instead of counted.
        if (zoneDistance == 0)
        {
          leftOut.Zones += 1;
          leftOut.Voxels += static_cast<std::uint64_t>(size);
        }
        else
        {
          // Distance d goes to column d - 1, and anything beyond the matrix is collected in the
          // last column.
          holder.Matrix(level, std::min<std::int64_t>(zoneDistance - 1, lastColumn)) += 1.0;
          holder.VoxelCount += static_cast<std::uint64_t>(size);
        }
        // Without this reset the next zone would inherit the minimum of this one.
        zoneDistance = NoVoxelYet;
      });
    return leftOut;
  }

  // The values are built up with += and -=, so the caller must pass an array of zeros. Slots 0 to
  // 11 first hold raw sums and are normalized at the end, while 13 to 17 are built from shares and
  // are final as they stand.
  void CalculateDistanceZoneFeatureValues(const DistanceZoneMatrixHolder &holder, DistanceZoneFeatureValues &values)
  {
    const Eigen::MatrixXd &m = holder.Matrix;
    // The sum of the matrix is the number of counted zones, not of voxels.
    const double s = m.size() == 0 ? 0.0 : m.sum();
    // With no zone every share is 0, not 0 / 0.
    auto share = [&](Eigen::Index g, Eigen::Index c) {
      const double p = m(g, c) / s;
      return std::isnan(p) ? 0.0 : p;
    };
    const Eigen::VectorXd rowSums = m.rowwise().sum();
    const Eigen::VectorXd columnSums = m.colwise().sum().transpose();

    // Two zones at distance 1 and one at distance 2 give 2 + 1 / 4 = 2.25 in slot 0 and 2 + 4 = 6
    // in slot 1; divided by the 3 zones these become 0.75 and 2. Counting distances from 1 keeps
    // the division defined.
    for (Eigen::Index c = 0; c < m.cols(); ++c)
    {
      const double d = static_cast<double>(c + 1);
      const double r = columnSums(c);
      values[0] += r / (d * d);
      values[1] += d * d * r;
      values[10] += r * r;
      values[11] += r * r;
    }
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      const double zones = rowSums(g);
      values[2] += zones / (i * i);
      values[3] += i * i * zones;
      values[8] += zones * zones;
      values[9] += zones * zones;
    }
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      for (Eigen::Index c = 0; c < m.cols(); ++c)
      {
        const double d = static_cast<double>(c + 1);
        const double count = m(g, c);
        const double p = share(g, c);
        values[4] += count / (i * i * d * d);
        values[5] += i * i * count / (d * d);
        values[6] += d * d * count / (i * i);
        values[7] += i * i * d * d * count;
        values[13] += i * p;
        values[15] += d * p;
        // Entropy in bits. Empty cells are skipped, because 0 times the logarithm of 0 would turn
        // the sum into NaN.
        if (p > 0)
          values[17] -= p * std::log(p) / std::log(2.0);
      }
    }
    // A second pass, since the variances need the finished means in slots 13 and 15.
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      for (Eigen::Index c = 0; c < m.cols(); ++c)
      {
        const double d = static_cast<double>(c + 1);
        const double p = share(g, c);
        values[14] += (i - values[13]) * (i - values[13]) * p;
        values[16] += (d - values[15]) * (d - values[15]) * p;
      }
    }
    for (std::size_t v = 0; v < 8; ++v)
      values[v] /= s;
    // Slots 8 and 9 hold the same sum of squares, as do 10 and 11; only the divisor makes the
    // second of each pair the normalized one. Row sums 2 and 1 give 5 / 3 and 5 / 9.
    values[8] /= s;
    values[9] /= s * s;
    values[10] /= s;
    values[11] /= s * s;
    // Zones per voxel, where only voxels of counted zones enter: 3 zones covering 12 voxels give
    // 0.25.
    values[12] = s / static_cast<double>(holder.VoxelCount);
  }

  void AppendDistanceZoneFeatures(const DistanceZoneFeatureValues &values, const std::string &prefix, FeatureValueList &list)
  {
    for (std::size_t v = 0; v < NumberOfDistanceZoneValues; ++v)
      list.emplace_back(prefix + DistanceZoneFeatureNames[v], values[v]);
    // "Grey Level Entropy" repeats the zone distance entropy.
    list.emplace_back(prefix + DistanceZoneFeatureNames[NumberOfDistanceZoneValues], values[NumberOfDistanceZoneValues - 1]);
  }

  // Everything from here on is independent of the pixel type, so it is compiled once and not for
  // each image type.
  void CalculateDistanceZoneFeaturesOfGrid(GreyLevelGrid &grid,
                                           const std::vector<std::uint16_t> &distances,
                                           int maximumDistance,
                                           const std::vector<std::array<std::int64_t, 3>> &offsets,
                                           const DistanceZoneSettings &settings,
                                           FeatureValueList &featureList)
  {
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, ComputationFunction)
      << DistanceZoneMaximumDistanceText << maximumDistance;
    // The extra column keeps the matrix valid when the maximum distance is 0. With a maximum of 4
    // there are 5 columns, and distance 4 lands in column 3.
    DistanceZoneMatrixHolder holder(static_cast<int>(settings.Bins), static_cast<std::int64_t>(maximumDistance) + 1);
    const LeftOutZones leftOut = CalculateDistanceZoneMatrix(grid, distances, ZoneSteps(grid, offsets), holder);
    if (leftOut.Zones > 0)
      quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, ComputationFunction)
        << leftOut.Zones << DistanceZoneLeftOutText << leftOut.Voxels << DistanceZoneLeftOutEnd;
    // The braces set all values to 0, which the summation relies on.
    DistanceZoneFeatureValues values{};
    CalculateDistanceZoneFeatureValues(holder, values);
    AppendDistanceZoneFeatures(values, settings.Prefix, featureList);
  }

  // ----- the feature class

  GIFGreyLevelDistanceZone::GIFGreyLevelDistanceZone()
  {
    SetShortName("gldz");
    // Also the parameter key: the option is registered and looked up under this name.
    SetLongName("distance-zone");
    SetFeatureClassName("Grey Level Distance Zone");
  }

  GIFGreyLevelDistanceZone::GIFGreyLevelDistanceZone(const GIFGreyLevelDistanceZone &other) : Superclass(other) {}

  GIFGreyLevelDistanceZone::GIFGreyLevelDistanceZone(GIFGreyLevelDistanceZone &&other) : Superclass(std::move(other)) {}

  GIFGreyLevelDistanceZone::~GIFGreyLevelDistanceZone() = default;

  std::vector<std::string> GIFGreyLevelDistanceZone::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFGreyLevelDistanceZone::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    // Checked first, because the quantifier is initialized from the image.
    if (image.IsNull())
      vexoThrow() << DistanceZoneNoImageText;
    InitializeQuantifier(image, mask, 256);
    return CalculateWithQuantifier(image, mask);
  }

  // Both entry points end here and must have initialized the quantifier, whose bin count becomes
  // the number of matrix rows.
  FeatureValueList GIFGreyLevelDistanceZone::CalculateWithQuantifier(const Image::Pointer &image, const Image::Pointer &mask)
  {
    DistanceZoneSettings settings;
    settings.Direction = GetDirection();
    // The distance computation only reads the mask, so it needs no copy of it.
    settings.DistanceMask = GetMorphMask().IsNotNull() ? GetMorphMask() : mask;
    settings.Quantifier = GetQuantifier();
    settings.Bins = settings.Quantifier->GetBins();
    settings.Prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    AccessByItk(image.GetPointer(),
                [&](auto *typed) { CalculateGreyLevelDistanceZoneFeatures(typed, mask, featureList, settings); });
    return featureList;
  }

  void GIFGreyLevelDistanceZone::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                  const Image::Pointer &,
                                                                  const Image::Pointer &maskNoNAN,
                                                                  FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    // A missing option means that the feature was not requested, so the list is left unchanged.
    if (parameter.count(GetLongName()) == 0)
      return;
    if (feature.IsNull())
      vexoThrow() << DistanceZoneNoImageText;
    // The quantifier is built once, from the mask the features are computed in.
    InitializeQuantifierFromParameters(feature, maskNoNAN, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << DistanceZoneStartText;
    const FeatureValueList features = CalculateWithQuantifier(feature, maskNoNAN);
    // Appends to what the caller has already collected.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << DistanceZoneFinishedText;
  }

  std::vector<std::string> GIFGreyLevelDistanceZone::GetFeatureNames() { return {}; }

  std::string GIFGreyLevelDistanceZone::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFGreyLevelDistanceZone::AddArguments(vexoCommandLineParser &parser)
  {
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Grey Level Distance Zone",
                       "Calculates the size zone based features.", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
