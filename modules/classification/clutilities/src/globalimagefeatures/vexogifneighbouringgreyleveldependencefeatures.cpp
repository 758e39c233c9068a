/*
 * Counts, for each masked voxel, how many voxels in the box around it fall into a similar
 * intensity bin, collects these counts in a matrix of bin by count, and reduces the matrix to 24
 * values. CalculateFeaturesUsingParameters and CalculateFeatures check the range and set up the
 * quantifier; CalculateWithQuantifier then packs both into DependenceSettings and dispatches on
 * the pixel type. CalculateDependenceFeaturesOfGrid runs the numeric part in order: radii, matrix
 * size, counting, evaluation, naming. DependenceMatrixHolder carries the matrix and the voxel
 * totals from counting to evaluation. The quantifier has to exist before CalculateWithQuantifier,
 * which reads its limits and bin number.
 */
#include "vexogifneighbouringgreyleveldependencefeatures.h"

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFNeighbouringGreyLevelDependenceFeature::CalculateFeaturesUsingParameters";

    /** Neighbour and dependent-neighbour counts of one centre over the box [first, last] around it,
     *  centre included. */
    struct BoxCounts
    {
      std::int64_t neighbours = 0;
      std::int64_t dependent = 0;
    };

    // The caller must clamp first and last to the grid, as nothing is checked here. Both ends are
    // inclusive.
    BoxCounts CountBox(const GreyLevelGrid &grid,
                       std::uint32_t level,
                       std::uint32_t tolerance,
                       const std::array<std::int64_t, 3> &first,
                       const std::array<std::int64_t, 3> &last)
    {
      BoxCounts counts;
      const std::int64_t width = last[0] - first[0] + 1;
      for (std::int64_t z = first[2]; z <= last[2]; ++z)
        for (std::int64_t y = first[1]; y <= last[1]; ++y)
        {
          // Levels of one row lie next to each other along x, so the index is computed once per
          // row and x then runs relative to first[0].
          const std::uint32_t *row = grid.Levels.data() + grid.IndexOf(first[0], y, z);
          for (std::int64_t x = 0; x < width; ++x)
          {
            const std::uint32_t neighbour = row[x];
            if (neighbour == GreyLevelGrid::Outside)
              continue;
            ++counts.neighbours;
            // The larger value comes first because the levels are unsigned: 2 - 5 would wrap to a
            // huge number. With level 5 and tolerance 1, the neighbours 4, 5 and 6 are dependent.
            const std::uint32_t difference = neighbour > level ? neighbour - level : level - neighbour;
            counts.dependent += difference <= tolerance ? 1 : 0;
          }
        }
      return counts;
    }
  } // namespace

  // The position of a name is the index EvaluateDependenceMatrix writes in its values array, so a
  // name may only be moved, added or removed together with that index.
  const std::array<const char *, NumberOfDependenceFeatures> DependenceFeatureNames = {
    "Low Dependence Emphasis",
    "High Dependence Emphasis",
    "Low Grey Level Count Emphasis",
    "High Grey Level Count Emphasis",
    "Low Dependence Low Grey Level Emphasis",
    "Low Dependence High Grey Level Emphasis",
    "High Dependence Low Grey Level Emphasis",
    "High Dependence High Grey Level Emphasis",
    "Grey Level Non-Uniformity",
    "Grey Level Non-Uniformity Normalised",
    "Dependence Count Non-Uniformity",
    "Dependence Count Non-Uniformity Normalised",
    "Dependence Count Percentage",
    "Grey Level Mean",
    "Grey Level Variance",
    "Dependence Count Mean",
    "Dependence Count Variance",
    "Dependence Count Entropy",
    "Dependence Count Energy",
    "Expected Neighbourhood Size",
    "Average Neighbourhood Size",
    "Average Incomplete Neighbourhood Size",
    "Percentage of complete Neighbourhoods",
    "Percentage of Dependence Neighbour Voxels",
  };

  // Rows are bins and columns are dependent-neighbour counts. The check comes before the
  // allocation and the division by bins; limits 0 and 100 with 50 bins give a BinSize of 2.
  DependenceMatrixHolder::DependenceMatrixHolder(double minimum, double maximum, int bins, std::int64_t dependenceColumns)
    : Minimum(minimum), Maximum(maximum), DependenceColumns(dependenceColumns), Bins(bins)
  {
    if (bins < 1 || dependenceColumns < 1)
      vexoThrow() << "Neighbouring grey-level dependence: the matrix needs at least one bin and one column, got "
                  << bins << " x " << dependenceColumns;
    Matrix = Eigen::MatrixXd::Zero(bins, static_cast<Eigen::Index>(dependenceColumns));
    BinSize = (maximum - minimum) / static_cast<double>(bins);
  }

  // Gives the half-width of the box per axis. Axes beyond the image's dimension keep radius 0, so
  // a 2-D image is handled as a single slice.
  std::array<std::int64_t, 3> DependenceRadii(int range, int direction, unsigned int dimension)
  {
    std::array<std::int64_t, 3> radii = {{0, 0, 0}};
    for (unsigned int axis = 0; axis < dimension && axis < 3; ++axis)
      radii[axis] = range;
    // Directions from 2 up to dimension + 1 flatten the box along axis direction - 2; other values
    // leave it whole. In 3-D, direction 4 clears the z radius, while in 2-D it has no effect.
    if (direction >= 2 && direction <= static_cast<int>(dimension) + 1)
      radii[direction - 2] = 0;
    return radii;
  }

  double DependenceNeighbourhoodVoxels(const std::array<std::int64_t, 3> &radii)
  {
    // Computed in double because the product for the largest int range would overflow 64 bits.
    // Radii 1, 1, 1 give 27 voxels, and 1, 1, 0 give 9.
    double voxels = 1.0;
    for (const std::int64_t radius : radii)
      voxels *= 2.0 * static_cast<double>(radius) + 1.0;
    return voxels;
  }

  // A centre has at most one dependent neighbour fewer than the box or the mask has voxels, so
  // that voxel number covers every column from 0 up. A box of 27 voxels in a mask of 10 needs 10
  // columns, for counts 0 to 9.
  std::int64_t DependenceColumnsFor(double neighbourhoodVoxels, std::uint64_t maskedVoxels)
  {
    // The minimum is taken before the conversion to an integer, so a huge box is first limited by
    // the mask's voxel number.
    const double needed = std::min(neighbourhoodVoxels, static_cast<double>(maskedVoxels));
    return std::max(MinimumDependenceColumns, static_cast<std::int64_t>(needed));
  }

  // Visits every voxel inside the mask once and adds exactly one entry to the matrix for it. The
  // totals are reset here but the matrix is not, so the holder should come fresh from its
  // constructor.
  void CalculateDependenceMatrix(const GreyLevelGrid &grid,
                                 int tolerance,
                                 const std::array<std::int64_t, 3> &radii,
                                 DependenceMatrixHolder &holder)
  {
    holder.NeighbourVoxels = 0;
    holder.DependentNeighbourVoxels = 0;
    holder.Neighbourhoods = 0;
    holder.CompleteNeighbourhoods = 0;
    // The centre is not its own neighbour: radii 1, 1, 1 give 27 - 1 = 26.
    holder.ExpectedNeighbourhoodSize = DependenceNeighbourhoodVoxels(radii) - 1.0;

    // A neighbour further than the region's extent lies outside it, so the loops need no more.
    std::array<std::int64_t, 3> reach;
    for (unsigned int axis = 0; axis < 3; ++axis)
      reach[axis] = std::min(radii[axis], grid.Size[axis] - 1);
    // A negative tolerance makes no neighbour dependent, the centre included.
    const bool anyDependent = tolerance >= 0;
    // The placeholder 0 for a negative tolerance only keeps the conversion to unsigned valid; the
    // dependent count is set to 0 after the box has been counted.
    const std::uint32_t maximumDifference = anyDependent ? static_cast<std::uint32_t>(tolerance) : 0u;
    const std::int64_t lastColumn = holder.Matrix.cols() - 1;

    for (std::int64_t z = 0; z < grid.Size[2]; ++z)
      for (std::int64_t y = 0; y < grid.Size[1]; ++y)
      {
        const std::uint32_t *row = grid.Levels.data() + grid.IndexOf(0, y, z);
        for (std::int64_t x = 0; x < grid.Size[0]; ++x)
        {
          const std::uint32_t level = row[x];
          if (level == GreyLevelGrid::Outside)
            continue;
          const std::array<std::int64_t, 3> centre = {{x, y, z}};
          std::array<std::int64_t, 3> first, last;
          bool wholeBox = true;
          std::int64_t boxVoxels = 1;
          for (unsigned int axis = 0; axis < 3; ++axis)
          {
            first[axis] = std::max(centre[axis] - reach[axis], std::int64_t{0});
            last[axis] = std::min(centre[axis] + reach[axis], grid.Size[axis] - 1);
            // Compared with the requested radii and not with reach, so a box cut by the region's
            // edge is never whole. With radius 2 and an extent of 5, only coordinate 2 passes on
            // that axis.
            wholeBox = wholeBox && centre[axis] - first[axis] == radii[axis] && last[axis] - centre[axis] == radii[axis];
            boxVoxels *= last[axis] - first[axis] + 1;
          }
          // Completeness is decided while the centre is still in the count, because boxVoxels
          // includes it too. A single voxel outside the mask in the box makes the neighbourhood
          // incomplete.
          BoxCounts counts = CountBox(grid, level, maximumDifference, first, last);
          // The centre was counted as its own neighbour.
          const bool complete = wholeBox && counts.neighbours == boxVoxels;
          counts.neighbours -= 1;
          // With a tolerance of 0 or more the centre always matched itself, so exactly one is
          // taken off.
          if (anyDependent)
            counts.dependent -= 1;
          else
            counts.dependent = 0;

          // The level is used directly as a zero-based row and must be below the number of bins.
          // Counts beyond the last column are gathered in it, which keeps the write inside the
          // matrix.
          holder.Matrix(level, std::min(counts.dependent, lastColumn)) += 1.0;
          holder.NeighbourVoxels += static_cast<std::uint64_t>(counts.neighbours);
          holder.DependentNeighbourVoxels += static_cast<std::uint64_t>(counts.dependent);
          holder.Neighbourhoods += 1;
          holder.CompleteNeighbourhoods += complete ? 1 : 0;
        }
      }
  }

  // The values are accumulated with +=, so the caller must pass them zeroed.
  void EvaluateDependenceMatrix(const DependenceMatrixHolder &holder, DependenceFeatureValues &values)
  {
    const Eigen::MatrixXd &m = holder.Matrix;
    // Every centre added 1, so this sum is the number of centres. When it is 0, the quotients
    // below become NaN.
    const double ns = m.size() == 0 ? 0.0 : m.sum();
    double rowSquares = 0.0;
    for (Eigen::Index g = 0; g < m.rows(); ++g)
    {
      const double i = static_cast<double>(g + 1);
      double rowSum = 0.0;
      for (Eigen::Index k = 0; k < m.cols(); ++k)
      {
        const double s = m(g, k);
        // Row and column numbers start at 1 in the formulas, which keeps the divisions by i and j
        // defined for level 0 and count 0. An entry of 3 at g = 1, k = 2 has i = 2 and j = 3, and
        // adds 3/9 to values[0] and 27 to values[1].
        const double j = static_cast<double>(k + 1);
        const double p = s / ns;
        values[0] += s / j / j;
        values[1] += j * s * j;
        values[2] += s / i / i;
        values[3] += s * i * i;
        values[4] += s / j / j / i / i;
        values[5] += s * i * i / j / j;
        values[6] += j * s * j / i / i;
        values[7] += j * s * j * i * i;
        values[13] += p * i;
        values[15] += p * j;
        // Empty cells are skipped because log(0) is minus infinity and would turn the sum into
        // NaN.
        if (p > 0)
          values[17] -= std::log(p) * p / std::log(2.0);
        values[18] += p * p;
        rowSum += s;
      }
      rowSquares += rowSum * rowSum;
    }
    double columnSquares = 0.0;
    for (Eigen::Index k = 0; k < m.cols(); ++k)
    {
      const double columnSum = m.col(k).sum();
      columnSquares += columnSum * columnSum;
    }
    // The variances need a second pass, since the means in values[13] and values[15] are complete
    // only after the first.
    for (Eigen::Index g = 0; g < m.rows(); ++g)
      for (Eigen::Index k = 0; k < m.cols(); ++k)
      {
        const double p = m(g, k) / ns;
        const double di = static_cast<double>(g + 1) - values[13];
        const double dj = static_cast<double>(k + 1) - values[15];
        values[14] += p * di * di;
        values[16] += p * dj * dj;
      }
    // Only the first eight were summed from raw entries; the means, variances, entropy and energy
    // already used p.
    for (std::size_t v = 0; v < 8; ++v)
      values[v] /= ns;
    // Row sums 3 and 1 give rowSquares 10 and ns 4, hence 2.5 here and 0.625 in the normalised
    // value.
    values[8] += rowSquares / ns;
    values[9] += rowSquares / (ns * ns);
    values[10] += columnSquares / ns;
    values[11] += columnSquares / (ns * ns);
    values[12] = 1.0;

    const double neighbours = static_cast<double>(holder.NeighbourVoxels);
    const double neighbourhoods = static_cast<double>(holder.Neighbourhoods);
    const double complete = static_cast<double>(holder.CompleteNeighbourhoods);
    // For 10 centres, 4 of them complete, 200 neighbours and an expected size of 26, the average
    // is 20 and the incomplete ones' average is (200 - 104) / 6 = 16. If all neighbourhoods are
    // complete, the latter is 0 / 0 and thus NaN.
    values[19] = holder.ExpectedNeighbourhoodSize;
    values[20] = neighbours / neighbourhoods;
    // Complete neighbourhoods hold exactly the expected number of neighbours; the rest are the incomplete ones'.
    values[21] = (neighbours - holder.ExpectedNeighbourhoodSize * complete) /
                 static_cast<double>(holder.Neighbourhoods - holder.CompleteNeighbourhoods);
    values[22] = complete / neighbourhoods;
    values[23] = static_cast<double>(holder.DependentNeighbourVoxels) / neighbours;
  }

  void AppendDependenceFeatures(const DependenceFeatureValues &values, const std::string &prefix, FeatureValueList &list)
  {
    for (std::size_t v = 0; v < NumberOfDependenceFeatures; ++v)
      list.emplace_back(prefix + DependenceFeatureNames[v], values[v]);
  }

  // The upper limit keeps the later conversion of the range to int defined. Zero is allowed and
  // leaves only the centre in the box.
  bool IsValidDependenceRange(double range)
  {
    // False for NaN.
    return range >= 0.0 && range <= static_cast<double>(std::numeric_limits<int>::max());
  }

  // The range must have passed IsValidDependenceRange, because it is cut to an int here: 1.7 acts
  // as 1.
  void CalculateDependenceFeaturesOfGrid(const GreyLevelGrid &grid,
                                         const DependenceSettings &settings,
                                         FeatureValueList &featureList)
  {
    const auto radii = DependenceRadii(static_cast<int>(settings.Range), settings.Direction, grid.Dimension);
    DependenceMatrixHolder holder(settings.Minimum, settings.Maximum, settings.Bins,
                                  DependenceColumnsFor(DependenceNeighbourhoodVoxels(radii), grid.MaskedVoxels));
    CalculateDependenceMatrix(grid, settings.Tolerance, radii, holder);
    DependenceFeatureValues values{};
    EvaluateDependenceMatrix(holder, values);
    AppendDependenceFeatures(values, settings.Prefix, featureList);
  }

  // ----- the feature class

  GIFNeighbouringGreyLevelDependenceFeature::GIFNeighbouringGreyLevelDependenceFeature()
  {
    SetShortName("ngld");
    // This name is also the parameter key that switches the class on in
    // CalculateFeaturesUsingParameters.
    SetLongName("neighbouring-grey-level-dependence");
    SetFeatureClassName("Neighbouring Grey Level Dependence");
  }

  GIFNeighbouringGreyLevelDependenceFeature::GIFNeighbouringGreyLevelDependenceFeature(
    const GIFNeighbouringGreyLevelDependenceFeature &other)
    : Superclass(other), m_Range(other.m_Range), m_Alpha(other.m_Alpha)
  {
  }

  GIFNeighbouringGreyLevelDependenceFeature::GIFNeighbouringGreyLevelDependenceFeature(
    GIFNeighbouringGreyLevelDependenceFeature &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range), m_Alpha(other.m_Alpha)
  {
  }

  GIFNeighbouringGreyLevelDependenceFeature::~GIFNeighbouringGreyLevelDependenceFeature() = default;

  std::vector<std::string> GIFNeighbouringGreyLevelDependenceFeature::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  void GIFNeighbouringGreyLevelDependenceFeature::SetRange(double range)
  {
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(m_Range == range))
    {
      m_Range = range;
      Modified();
    }
  }

  void GIFNeighbouringGreyLevelDependenceFeature::SetAlpha(int alpha)
  {
    if (m_Alpha != alpha)
    {
      m_Alpha = alpha;
      Modified();
    }
  }

  // Both public calculation paths call this before any counting, so a bad range is reported under
  // its option name.
  void GIFNeighbouringGreyLevelDependenceFeature::CheckRange(double range) const
  {
    if (!IsValidDependenceRange(range))
      vexoThrow() << "Option \"" << GetOptionPrefix() << "::range\"" << DependenceRangeText << range;
  }

  FeatureValueList GIFNeighbouringGreyLevelDependenceFeature::CalculateFeatures(const Image::Pointer &image,
                                                                                const Image::Pointer &mask)
  {
    CheckRange(m_Range);
    if (image.IsNull())
      vexoThrow() << DependenceNoImageText;
    InitializeQuantifier(image, mask, 256);
    return CalculateWithQuantifier(image, mask);
  }

  // Reads m_Range and the quantifier as they stand, so both must be set before the call.
  FeatureValueList GIFNeighbouringGreyLevelDependenceFeature::CalculateWithQuantifier(const Image::Pointer &image,
                                                                                      const Image::Pointer &mask)
  {
    DependenceSettings settings;
    settings.Range = m_Range;
    settings.Direction = GetDirection();
    // Only neighbours in the centre's own bin count as dependent.
    settings.Tolerance = 0;
    settings.Minimum = GetQuantifier()->GetMinimum();
    settings.Maximum = GetQuantifier()->GetMaximum();
    settings.Bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.Prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    AccessByItk(image.GetPointer(), [&](auto *typed) { CalculateDependenceFeatures(typed, mask, featureList, settings); });
    return featureList;
  }

  // Works on the mask without NaN voxels and ignores the ordinary one. Returns with the list
  // untouched unless the long name is among the parameters.
  void GIFNeighbouringGreyLevelDependenceFeature::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                                   const Image::Pointer &,
                                                                                   const Image::Pointer &maskNoNAN,
                                                                                   FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string rangeOption = GetOptionPrefix() + "::range";
    // Without the option a single range of 1 is used; "1;2" computes two sets and appends 48
    // values.
    std::vector<double> ranges = {1.0};
    if (parameter.count(rangeOption))
      ranges = SplitDouble(parameter.at(rangeOption).ToString(), ';');
    // Every range is checked before the first computation.
    for (double range : ranges)
      CheckRange(range);
    if (feature.IsNull())
      vexoThrow() << DependenceNoImageText;

    // The quantifier depends on the image and mask only, not on the range: it is built once.
    InitializeQuantifierFromParameters(feature, maskNoNAN, 256);
    // The values of every range are appended together, so a failure leaves the caller's list as it was.
    FeatureValueList features;
    for (double range : ranges)
    {
      // Has to precede the calculation, which takes its range from the member. The last range
      // stays set afterwards.
      SetRange(range);
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << DependenceStartText;
      const FeatureValueList values = CalculateWithQuantifier(feature, maskNoNAN);
      features.insert(features.end(), values.begin(), values.end());
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << DependenceFinishedText;
    }
    featureList.insert(featureList.end(), features.begin(), features.end());
  }

  std::vector<std::string> GIFNeighbouringGreyLevelDependenceFeature::GetFeatureNames() { return {}; }

  std::string GIFNeighbouringGreyLevelDependenceFeature::GetCurrentFeatureEncoding()
  {
    std::ostringstream range;
    // The classic locale fixes the decimal point and leaves out digit grouping, so the text is the
    // same under any global locale: 1.5 gives "_Range-1.5".
    range.imbue(std::locale::classic());
    range << m_Range;
    return QuantifierParameterString() + "_Range-" + range.str();
  }

  void GIFNeighbouringGreyLevelDependenceFeature::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool,
                       "Calculate Neighbouring Grey Level Dependence Features",
                       "Calculate Neighbouring grey level dependence based features", us::Any(), true, false, false);
    // The difference class has the same short name and registers the same range option: both read one value.
    const std::string rangeOption = name + "::range";
    // The arguments already in the parser are searched, so the range option is added at most once
    // and an earlier registration keeps its own type and help text.
    bool rangeRegistered = false;
    for (const auto &argument : parser.getArgumentList())
      rangeRegistered = rangeRegistered || us::any_cast<std::string>(argument.at("longarg")) == rangeOption;
    if (!rangeRegistered)
      parser.addArgument(rangeOption, rangeOption, vexoCommandLineParser::String, "NGLD Range",
                         "Define the range that is used (Semicolon-separated)", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
