/*
 * Groups voxels of equal grey level into zones, counts the zones in a matrix of grey level by zone
 * size and derives the size-zone features from it. Both ways in set up the quantifier and dispatch
 * on the pixel type; the typed template builds a grid of grey levels and comes back to
 * CalculateSizeZoneFeaturesOfGrid. There the matrix, the values and the named list are produced in
 * that order. Values and names are tied together by position only.
 */
#include "vexogifgreylevelsizezone.h"

#include <quolog.h>

#include <cmath>
#include <map>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFGreyLevelSizeZone::CalculateFeaturesUsingParameters";
  } // namespace

  // Entry v names values[v], and CalculateSizeZoneFeatureValues writes those by literal index. A
  // change of order here has to be made there too.
  const std::array<const char *, NumberOfSizeZoneFeatures> SizeZoneFeatureNames = {
    "Small Zone Emphasis",
    "Large Zone Emphasis",
    "Low Grey Level Emphasis",
    "High Grey Level Emphasis",
    "Small Zone Low Grey Level Emphasis",
    "Small Zone High Grey Level Emphasis",
    "Large Zone Low Grey Level Emphasis",
    "Large Zone High Grey Level Emphasis",
    "Grey Level Non-Uniformity",
    "Grey Level Non-Uniformity Normalized",
    "Zone Size Non-Uniformity",
    "Zone Size Non-Uniformity Normalized",
    "Zone Percentage",
    "Grey Level Mean",
    "Grey Level Variance",
    "Zone Size Mean",
    "Zone Size Variance",
    "Zone Size Entropy",
  };

  // Creates a zeroed matrix with one row per grey level and one column per entry of zoneSizes.
  // BinSize is the width of a grey level: a range of 0 to 100 in 4 bins gives 25.
  SizeZoneMatrixHolder::SizeZoneMatrixHolder(double minimum, double maximum, int bins, std::vector<std::int64_t> zoneSizes)
    : Minimum(minimum), Maximum(maximum), Bins(bins), ZoneSizes(std::move(zoneSizes))
  {
    // Tested before the count is used as a matrix dimension and as a divisor.
    if (bins < 1)
      vexoThrow() << "Grey level size zone: the number of bins must be at least 1, got " << bins;
    // The parameter has already been moved from, so the column count must be taken from the member
    // ZoneSizes.
    Matrix = Eigen::MatrixXd::Zero(bins, static_cast<Eigen::Index>(ZoneSizes.size()));
    BinSize = (maximum - minimum) / static_cast<double>(bins);
  }

  // Gathers the counts in a map first, because the sizes that occur, and so the number of columns,
  // are known only after the walk over the zones. Zones of size 3, 1 and 3 give two columns, for
  // sizes 1 and 3.
  SizeZoneMatrixHolder CalculateSizeZoneMatrix(GreyLevelGrid &grid,
                                               const std::vector<std::int64_t> &steps,
                                               double minimum,
                                               double maximum,
                                               int bins)
  {
    // Zone counts per grey level, one column for each size that occurs, in increasing size.
    std::map<std::int64_t, std::vector<double>> columns;
    const std::size_t rows = bins > 0 ? static_cast<std::size_t>(bins) : 0u;
    WalkZones(
      grid, steps, [](std::int64_t) {},
      [&](std::uint32_t level, std::int64_t size) {
        // A size seen for the first time yields an empty vector, which is then filled with one
        // zero per grey level.
        std::vector<double> &column = columns[size];
        if (column.empty())
          column.assign(rows, 0.0);
        // The level is a zero-based row index and is not checked here, so the grid's levels have
        // to lie between 0 and bins - 1.
        column[level] += 1.0;
      });

    std::vector<std::int64_t> sizes;
    // The map iterates in increasing key order, here and in the copy loop below; that keeps column
    // c in step with sizes[c].
    for (const auto &column : columns)
      sizes.push_back(column.first);
    SizeZoneMatrixHolder holder(minimum, maximum, bins, sizes);
    Eigen::Index c = 0;
    for (const auto &column : columns)
    {
      for (std::size_t g = 0; g < rows; ++g)
        holder.Matrix(static_cast<Eigen::Index>(g), c) = column.second[g];
      ++c;
    }
    return holder;
  }

  // Adds onto the array, so values must be all zero on entry. An example used below: two zones of
  // size 1 at the first level and one of size 3 at the second, so nz is 3. A matrix without zones
  // has nz 0; entries 0 to 12 then become NaN through 0/0, and 13 to 17 stay 0.
  void CalculateSizeZoneFeatureValues(const SizeZoneMatrixHolder &holder, SizeZoneFeatureValues &values)
  {
    const Eigen::MatrixXd &m = holder.Matrix;
    const double nz = m.size() == 0 ? 0.0 : m.sum();
    // Each cell's share of all zones; means, variances and entropy are weighted with it, so they
    // need no scaling at the end.
    const Eigen::MatrixXd p = m / nz;
    const Eigen::VectorXd r = m.rowwise().sum();
    const Eigen::VectorXd s = m.colwise().sum().transpose();
    auto sizeOf = [&](Eigen::Index column) { return static_cast<double>(holder.ZoneSizes[static_cast<std::size_t>(column)]); };

    for (Eigen::Index c = 0; c < m.cols(); ++c)
    {
      const double j = sizeOf(c);
      // The sums over columns use only the zones per size. In the example entry 0 gathers 2/1 +
      // 1/9 = 2.11 and entry 10 gathers 4 + 1 = 5.
      values[0] += s(c) / j / j;
      values[1] += j * s(c) * j;
      values[10] += s(c) * s(c);
      values[11] += s(c) * s(c);
    }
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      // Grey levels count from 1 in the formulas, which also keeps the divisions by i defined for
      // row 0.
      const double i = static_cast<double>(g + 1);
      values[2] += r(g) / i / i;
      values[3] += i * r(g) * i;
      values[8] += r(g) * r(g);
      values[9] += r(g) * r(g);
    }
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      for (Eigen::Index c = 0; c < m.cols(); ++c)
      {
        const double j = sizeOf(c);
        const double count = m(g, c);
        values[4] += count / i / i / j / j;
        values[5] += i * count * i / j / j;
        values[6] += count / i / i * j * j;
        values[7] += i * count * i * j * j;
        // Holds the voxel count until the scaling below.
        values[12] += j * count;
        values[13] += i * p(g, c);
        values[15] += j * p(g, c);
        // Empty cells are skipped, since the logarithm of 0 would turn the sum into NaN. The
        // shares 2/3 and 1/3 of the example give an entropy of about 0.918 bits.
        if (p(g, c) > 0)
          values[17] -= std::log(p(g, c)) * p(g, c) / std::log(2.0);
      }
    }
    // A second pass is needed because the means in entries 13 and 15 are complete only after the
    // first. In the example the mean size is 5/3 and the size variance 24/27, about 0.889.
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      for (Eigen::Index c = 0; c < m.cols(); ++c)
      {
        const double j = sizeOf(c);
        values[14] += (i - values[13]) * (i - values[13]) * p(g, c);
        values[16] += (j - values[15]) * (j - values[15]) * p(g, c);
      }
    }
    // Emphasis sums and plain non-uniformities are divided by the zone count, the normalized ones
    // by its square: the 5 in entries 10 and 11 becomes 5/3 and 5/9.
    for (std::size_t v = 0; v < 8; ++v)
      values[v] /= nz;
    values[8] /= nz;
    values[10] /= nz;
    values[9] /= nz * nz;
    values[11] /= nz * nz;
    // Zones per voxel: the example has 3 zones over 1*2 + 3*1 = 5 voxels, which gives 0.6.
    values[12] = nz / values[12];
  }

  void AppendSizeZoneFeatureValues(const SizeZoneFeatureValues &values, const std::string &prefix, FeatureValueList &list)
  {
    for (std::size_t v = 0; v < NumberOfSizeZoneFeatures; ++v)
      list.emplace_back(prefix + SizeZoneFeatureNames[v], values[v]);
  }

  void CalculateSizeZoneFeaturesOfGrid(GreyLevelGrid &grid,
                                       const std::vector<std::array<std::int64_t, 3>> &offsets,
                                       const SizeZoneSettings &settings,
                                       FeatureValueList &featureList)
  {
    for (const auto &offset : offsets)
    {
      quolog::PseudoStream line(quolog::Info, __FILE__, __LINE__, SizeZoneOffsetsFunction);
      line << "[";
      // An offset has three entries whatever the image; only the axes the grid has are printed.
      for (unsigned int axis = 0; axis < grid.Dimension; ++axis)
        line << (axis ? ", " : "") << offset[axis];
      line << "]";
    }
    SizeZoneMatrixHolder holder =
      CalculateSizeZoneMatrix(grid, ZoneSteps(grid, offsets), settings.Minimum, settings.Maximum, settings.Bins);
    // The braces set every entry to zero, which the sums in the next call rely on.
    SizeZoneFeatureValues values{};
    CalculateSizeZoneFeatureValues(holder, values);
    AppendSizeZoneFeatureValues(values, settings.Prefix, featureList);
  }

  // ----- the feature class

  GIFGreyLevelSizeZone::GIFGreyLevelSizeZone()
  {
    SetShortName("glsz");
    // This name is the command-line argument as well as the parameter key tested in
    // CalculateFeaturesUsingParameters.
    SetLongName("grey-level-sizezone");
    SetFeatureClassName("Grey Level Size Zone");
  }

  GIFGreyLevelSizeZone::GIFGreyLevelSizeZone(const GIFGreyLevelSizeZone &other) : Superclass(other) {}

  GIFGreyLevelSizeZone::GIFGreyLevelSizeZone(GIFGreyLevelSizeZone &&other) : Superclass(std::move(other)) {}

  GIFGreyLevelSizeZone::~GIFGreyLevelSizeZone() = default;

  std::vector<std::string> GIFGreyLevelSizeZone::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFGreyLevelSizeZone::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    if (image.IsNull())
      vexoThrow() << SizeZoneNoImageText;
    InitializeQuantifier(image, mask, 256);
    return CalculateWithQuantifier(image, mask);
  }

  // Reads the quantifier without setting it, so both callers initialise it first. A null mask is
  // refused by the typed template.
  FeatureValueList GIFGreyLevelSizeZone::CalculateWithQuantifier(const Image::Pointer &image, const Image::Pointer &mask)
  {
    SizeZoneSettings settings;
    settings.Direction = GetDirection();
    settings.Minimum = GetQuantifier()->GetMinimum();
    settings.Maximum = GetQuantifier()->GetMaximum();
    settings.Bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.Prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    AccessByItk(image.GetPointer(),
                [&](auto *typed) { CalculateGreyLevelSizeZoneFeatures(typed, mask, featureList, settings); });
    return featureList;
  }

  void GIFGreyLevelSizeZone::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                              const Image::Pointer &,
                                                              const Image::Pointer &maskNoNAN,
                                                              FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    // The option is tested before the image, so a null image is no error while this class is not
    // requested.
    if (parameter.count(GetLongName()) == 0)
      return;
    if (feature.IsNull())
      vexoThrow() << SizeZoneNoImageText;
    InitializeQuantifierFromParameters(feature, maskNoNAN, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << SizeZoneStartText;
    const FeatureValueList features = CalculateWithQuantifier(feature, maskNoNAN);
    // Added behind whatever the caller's list already holds.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << SizeZoneFinishedText;
  }

  std::vector<std::string> GIFGreyLevelSizeZone::GetFeatureNames() { return {}; }

  std::string GIFGreyLevelSizeZone::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFGreyLevelSizeZone::AddArguments(vexoCommandLineParser &parser)
  {
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Grey Level Size Zone",
                       "Calculates the size zone based features.", us::Any(), true, false, false);
    // Adds the quantifier's options too, as the run with parameters takes its binning from them.
    AddQuantifierArguments(parser);
  }
} // namespace vexo
