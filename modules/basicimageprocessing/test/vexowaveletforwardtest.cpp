/*
 * Checks the forward wavelet transform and its helpers against tabulated numbers and against
 * properties that can be worked out by hand. ReadCases turns the text files into ExpectedCase
 * records; the first test rebuilds the input of a record, runs WaveletForward and compares what
 * Measure extracts from each output. Outputs form one list, level by level with the bands of a
 * level together and the low-pass last, and the tests index it in that order. The remaining tests
 * cover the filter bank, padding, the byte bound, geometry, unlisted enum values, pixel types and
 * error texts.
 */
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoisotropicwavelets.h"
#include "vexotransformationoperation.h"
#include "vexowaveletdecomposition.h"

namespace
{
  using vexo::TransformationOperation;

  // D cannot be deduced through this nested type, so callers have to name it, as in
  // MakeImage<double, 3>(...) or Measure<3>(...).
  template <unsigned int D>
  using Direction = typename itk::Image<double, D>::DirectionType;

  template <unsigned int D>
  Direction<D> Identity()
  {
    Direction<D> direction;
    direction.SetIdentity();
    return direction;
  }

  /** A rotation by 90 degrees about the last axis: axis 0 points along +y, axis 1 along -x. */
  template <unsigned int D>
  Direction<D> QuarterTurn()
  {
    // The columns of the matrix are the axis directions: column 0 becomes (0, 1) and column 1
    // becomes (-1, 0). In 3-D the last axis keeps its identity column.
    Direction<D> direction = Identity<D>();
    direction[0][0] = direction[1][1] = 0.0;
    direction[0][1] = -1.0;
    direction[1][0] = 1.0;
    return direction;
  }

  /** A toolkit image of T with the value function evaluated at every index. */
  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeImage(const std::vector<std::size_t> &size,
                                 const std::vector<double> &spacing,
                                 const std::vector<double> &origin,
                                 const Direction<D> &direction,
                                 const std::function<double(const itk::Index<D> &)> &value)
  {
    using ImageType = itk::Image<T, D>;
    // The three lists are read without a bounds check and must hold at least D entries each.
    typename ImageType::SizeType itkSize;
    typename ImageType::SpacingType itkSpacing;
    typename ImageType::PointType itkOrigin;
    for (unsigned int d = 0; d < D; ++d)
    {
      itkSize[d] = size[d];
      itkSpacing[d] = spacing[d];
      itkOrigin[d] = origin[d];
    }
    auto image = ImageType::New();
    image->SetRegions(itkSize);
    image->SetSpacing(itkSpacing);
    image->SetOrigin(itkOrigin);
    image->SetDirection(direction);
    // Allocate leaves the voxels uninitialised, and it needs the region set above. The loop that
    // follows visits the whole region, so each voxel gets a value.
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(value(it.GetIndex())));
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** The inputs of the expected outputs: ((i + 2j + 3k)^2) mod 17. */
  template <unsigned int D>
  double ModularSquare(const itk::Index<D> &index)
  {
    // Index (1, 2) gives s = 1 + 4 = 5 and 25 mod 17 = 8. The results are whole numbers from 0 to
    // 16, which each pixel type used here holds exactly; the comparison across pixel types depends
    // on that.
    long long s = 0;
    for (unsigned int d = 0; d < D; ++d)
      s += static_cast<long long>(d + 1) * index[d];
    return static_cast<double>((s * s) % 17);
  }

  /** The 8 x 8 fixture (sum 525, no padding) and the 12 x 10 x 6 fixture (axis 1 pads to 12). */
  template <typename T = double>
  vexo::Image::Pointer Fixture2D(const Direction<2> &direction = Identity<2>())
  {
    return MakeImage<T, 2>({8, 8}, {0.5, 0.5}, {10.0, -20.0}, direction, ModularSquare<2>);
  }
  vexo::Image::Pointer Fixture3D(const Direction<3> &direction = Identity<3>())
  {
    return MakeImage<double, 3>({12, 10, 6}, {0.5, 0.5, 2.0}, {10.0, -20.0, 30.0}, direction, ModularSquare<3>);
  }

  /** What the expected outputs list of each result. */
  struct Statistics
  {
    // Filled from two sources, by Measure from a real output and by ReadCases from the text files,
    // and then compared field by field.
    std::vector<std::size_t> size;
    std::vector<double> spacing, origin;
    // The plain sums do not change when voxels trade places. The weighted sum and the two single
    // voxels depend on position and so can reveal a shifted or transposed output.
    double sum = 0, sumOfSquares = 0, weightedSum = 0, first = 0, centre = 0;
  };

  template <unsigned int D>
  Statistics Measure(const vexo::Image::Pointer &output, Direction<D> *direction = nullptr)
  {
    // The output must have dimension D and pixel type double. The view stays in scope until the
    // end, since v below points into its buffer.
    auto view = vexo::ToItkImage<itk::Image<double, D>>(output.GetPointer());
    Statistics s;
    const auto size = view->GetLargestPossibleRegion().GetSize();
    for (unsigned int d = 0; d < D; ++d)
    {
      s.size.push_back(size[d]);
      s.spacing.push_back(view->GetSpacing()[d]);
      s.origin.push_back(view->GetOrigin()[d]);
    }
    if (direction != nullptr)
      *direction = view->GetDirection();
    const double *v = view->GetBufferPointer();
    const std::size_t count = view->GetLargestPossibleRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < count; ++i)
    {
      s.sum += v[i];
      s.sumOfSquares += v[i] * v[i];
      // The weights run from 1 to 7 and start again: voxel 0 counts once, voxel 6 seven times,
      // voxel 7 once. The tabulated wsum numbers depend on this pattern.
      s.weightedSum += v[i] * static_cast<double>(1 + i % 7);
    }
    s.first = v[0];
    // Builds the linear index of the voxel at size / 2 on each axis, with axis 0 fastest. For 8 x
    // 8 that is 4 + 4 * 8 = 36, for 6 x 6 x 3 it is 3 + 3 * 6 + 1 * 36 = 57.
    std::size_t centre = 0, stride = 1;
    for (unsigned int d = 0; d < D; ++d)
    {
      centre += size[d] / 2 * stride;
      stride *= size[d];
    }
    s.centre = v[centre];
    return s;
  }

  // Copies the voxels of a double image into a vector. Any dimension other than 2 is treated as 3,
  // so the caller has to pass the right one.
  std::vector<double> ReadVoxels(const vexo::Image::Pointer &image, unsigned int dimension)
  {
    const double *v = nullptr;
    std::size_t count = 0;
    // Declared outside the branches so that the view is still held when the voxels are copied at
    // the end; v alone keeps nothing alive.
    itk::Image<double, 2>::Pointer view2;
    itk::Image<double, 3>::Pointer view3;
    if (dimension == 2)
    {
      view2 = vexo::ToItkImage<itk::Image<double, 2>>(image.GetPointer());
      v = view2->GetBufferPointer();
      count = view2->GetLargestPossibleRegion().GetNumberOfPixels();
    }
    else
    {
      view3 = vexo::ToItkImage<itk::Image<double, 3>>(image.GetPointer());
      v = view3->GetBufferPointer();
      count = view3->GetLargestPossibleRegion().GetNumberOfPixels();
    }
    return std::vector<double>(v, v + count);
  }

  /** Both lists hold the same images, bit for bit. */
  void ExpectSameOutputs(const std::vector<vexo::Image::Pointer> &a,
                         const std::vector<vexo::Image::Pointer> &b,
                         unsigned int dimension)
  {
    // Stops this helper before b[i] could run past the end. ASSERT_EQ leaves only the helper, so
    // the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_EQ(ReadVoxels(a[i], dimension), ReadVoxels(b[i], dimension)) << "output " << i;
  }

  // ---- The expected outputs ---------------------------------------------------------------------

  std::string DataPath(const char *name)
  {
    return std::string(VEXO_WAVELET_TEST_DATA_DIR) + "/" + name;
  }

  /** Where the text of "key=" starts: the key opens the line or follows a blank. */
  std::size_t FindValue(const std::string &line, const std::string &key)
  {
    // Searching for the bare tag is not enough: "sum=" also occurs inside "wsum=". That hit is
    // preceded by 'w' rather than a blank, so the loop moves on to the next one.
    const std::string tag = key + "=";
    for (std::size_t at = line.find(tag); at != std::string::npos; at = line.find(tag, at + 1))
      if (at == 0 || line[at - 1] == ' ')
        return at + tag.size();
    return std::string::npos;
  }

  /** "key=[a, b, c]" */
  std::vector<double> ParseList(const std::string &line, const std::string &key)
  {
    // Stays empty when the key is missing or its value does not open with '['. Callers use this:
    // an empty inputSize marks a block whose header gives no size.
    std::vector<double> values;
    const std::size_t from = FindValue(line, key);
    if (from == std::string::npos || line[from] != '[')
      return values;
    // For "size=[12, 9]" this cuts out "12, 9"; with the comma turned into a blank, the stream
    // reads 12 and 9.
    std::string text = line.substr(from + 1, line.find(']', from) - from - 1);
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    for (double v; in >> v;)
      values.push_back(v);
    return values;
  }

  /** "key=word" */
  std::string ParseWord(const std::string &line, const std::string &key)
  {
    const std::size_t from = FindValue(line, key);
    // A word at the end of the line has no blank after it; the count is then huge and substr stops
    // at the line's end.
    return from == std::string::npos ? std::string() : line.substr(from, line.find(' ', from) - from);
  }

  double ParseNumber(const std::string &line, const std::string &key)
  {
    const std::string word = ParseWord(line, key);
    // ASSERT_* cannot be used in a function that returns a value. A missing key is recorded as a
    // failure and parsing goes on with 0, which is what strtod gives for empty text.
    EXPECT_FALSE(word.empty()) << key << " missing in: " << line;
    return std::strtod(word.c_str(), nullptr);
  }

  struct ExpectedCase
  {
    // File name and line number of the block's header, put into the failure trace so that a
    // mismatch leads back to the data.
    std::string where;
    unsigned int dimension = 0;
    std::string wavelet;
    unsigned int levels = 0, bands = 0;
    int border = 0;
    // Kept as double because ParseList returns doubles; the sizes are converted where an image is
    // built.
    std::vector<double> inputSize, inputSpacing, paddedSize;
    bool failed = false, rotated = false;
    std::vector<Statistics> outputs;
  };

  // Reads one file as a sequence of blocks. A line starting with "== " opens a case, and the lines
  // after it add to the latest case until the next header, so their order in the file matters.
  std::vector<ExpectedCase> ReadCases(const char *name)
  {
    std::ifstream file(DataPath(name));
    // An unreadable file is recorded as a failure and yields an empty list, since the loop below
    // then reads nothing.
    EXPECT_TRUE(file.good()) << DataPath(name);
    std::vector<ExpectedCase> cases;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
    {
      // With start position 0, rfind can match only at the beginning of the line, which makes this
      // a prefix test.
      if (line.rfind("== ", 0) == 0)
      {
        ExpectedCase c;
        c.where = std::string(name) + ":" + std::to_string(number);
        c.dimension = static_cast<unsigned int>(ParseNumber(line, "D"));
        c.wavelet = ParseWord(line, "wavelet");
        c.levels = static_cast<unsigned int>(ParseNumber(line, "L"));
        c.bands = static_cast<unsigned int>(ParseNumber(line, "B"));
        c.border = static_cast<int>(ParseNumber(line, "border"));
        c.inputSize = ParseList(line, "size");
        c.inputSpacing = ParseList(line, "spacing");
        cases.push_back(c);
        continue;
      }
      // Lines ahead of the first header have no case to belong to, and cases.back() needs a
      // non-empty list.
      if (cases.empty() || line.empty() || line[0] == '#')
        continue;
      ExpectedCase &c = cases.back();
      if (line.find("EXCEPTION") != std::string::npos)
        c.failed = true;
      else if (line.find("padded size") != std::string::npos)
        c.paddedSize = ParseList(line, "size");
      else if (line.find("out[") != std::string::npos)
      {
        // An output takes two lines: this one gives its geometry, and a later line with "sumsq="
        // fills in the numbers of the latest output.
        Statistics s;
        for (double v : ParseList(line, "size"))
          s.size.push_back(static_cast<std::size_t>(v));
        s.spacing = ParseList(line, "spacing");
        s.origin = ParseList(line, "origin");
        // Belongs to the case but is set again by each output line, so the last output of a block
        // decides.
        c.rotated = line.find("direction=NOT-identity") != std::string::npos;
        c.outputs.push_back(s);
      }
      else if (line.find("sumsq=") != std::string::npos && !c.outputs.empty())
      {
        Statistics &s = c.outputs.back();
        s.sum = ParseNumber(line, "sum");
        s.sumOfSquares = ParseNumber(line, "sumsq");
        s.weightedSum = ParseNumber(line, "wsum");
        s.first = ParseNumber(line, "v[first]");
        s.centre = ParseNumber(line, "v[centre]");
      }
    }
    return cases;
  }

  vexo::WaveletType WaveletByName(const std::string &name)
  {
    // An unknown name makes at() throw std::out_of_range, so a misspelt name in a data file fails
    // the test instead of picking some wavelet.
    static const std::map<std::string, vexo::WaveletType> names = {
      {"Held", vexo::Held}, {"Vow", vexo::Vow}, {"Simoncelli", vexo::Simoncelli}, {"Shannon", vexo::Shannon}};
    return names.at(name);
  }

  /** 1e-9 relative; a value near 0 is measured against the output's scale instead. */
  void ExpectClose(double actual, double expected, double scale, const char *what)
  {
    // With expected 525 and scale 10 the tolerance is 5.25e-7. With expected 0.001 and scale 2 it
    // is 2e-9, where a purely relative bound would ask for 1e-12.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(std::abs(expected), scale)) << what;
  }

  TEST(WaveletForward, ReproducesEveryExpectedOutput)
  {
    // Counts the cases that really ran, so that a file that is missing or parsed wrongly cannot
    // pass by comparing nothing.
    int run = 0;
    for (const char *name : {"decompositions.txt", "edgecases.txt", "oddextents.txt"})
    {
      for (const ExpectedCase &c : ReadCases(name))
      {
        // Failures are checked by CountErrorsComeBeforeAnyWork. The edge-case file's L = 0 outputs and
        // its 27 x 9 block (FFTW's half-spectrum reading) are superseded; oddextents.txt holds 27 x 9.
        const bool oddBlock = c.paddedSize == std::vector<double>{27, 9} && c.inputSize.empty();
        if (c.failed || c.levels == 0 || oddBlock)
          continue;
        SCOPED_TRACE(c.where);
        ++run;
        vexo::Image::Pointer input;
        std::vector<double> expectedOrigin;
        // The files do not always describe the input. A header with a size describes it directly;
        // otherwise the padded size or the dimension tells which image the block was computed
        // from.
        if (!c.inputSize.empty())
        {
          // Origin 0 and identity; the file prints the expected origin.
          std::vector<std::size_t> size(c.inputSize.begin(), c.inputSize.end());
          const std::vector<double> zero(c.dimension, 0.0);
          input = c.dimension == 2 ? MakeImage<double, 2>(size, c.inputSpacing, zero, Identity<2>(), ModularSquare<2>)
                                   : MakeImage<double, 3>(size, c.inputSpacing, zero, Identity<3>(), ModularSquare<3>);
          // The origin is the same on all levels, so the first output's serves for the whole list.
          expectedOrigin = c.outputs.front().origin;
        }
        else if (c.paddedSize == std::vector<double>{16, 8})
        {
          // 13 x 7 pads one sample before on axis 0: origin -1.
          input = MakeImage<double, 2>({13, 7}, {1.0, 1.0}, {0.0, 0.0}, Identity<2>(), ModularSquare<2>);
          // 13 grows to 16 by three samples, one before and two after. 7 grows to 8 by a single
          // sample placed after, so the origin of axis 1 stays 0.
          expectedOrigin = {-1.0, 0.0};
        }
        else if (c.dimension == 2)
        {
          input = Fixture2D(c.rotated ? QuarterTurn<2>() : Identity<2>());
          // 8 x 8 needs no padding, so the origin stays where it was, with or without the
          // rotation.
          expectedOrigin = {10.0, -20.0};
        }
        else
        {
          // One sample before on axis 1, of spacing 0.5.
          input = Fixture3D();
          expectedOrigin = {10.0, -20.5, 30.0};
        }

        const auto outputs = TransformationOperation::WaveletForward(
          input, c.levels, c.bands, static_cast<vexo::BorderCondition>(c.border), WaveletByName(c.wavelet));
        // Has to stop the test on a mismatch, because c.outputs[i] is indexed below.
        ASSERT_EQ(outputs.size(), c.outputs.size());
        for (std::size_t i = 0; i < outputs.size(); ++i)
        {
          SCOPED_TRACE("output " + std::to_string(i));
          const Statistics &expected = c.outputs[i];
          const Statistics actual = c.dimension == 2 ? Measure<2>(outputs[i]) : Measure<3>(outputs[i]);
          EXPECT_EQ(actual.size, expected.size);
          EXPECT_EQ(actual.spacing, expected.spacing);
          EXPECT_EQ(actual.origin, expectedOrigin);
          // The scale for the two sums. Positive and negative voxels of a band can cancel to
          // nearly 0, where an error relative to the sum itself would mean nothing.
          const double norm = std::sqrt(expected.sumOfSquares);
          double count = 1;
          for (std::size_t n : expected.size)
            count *= static_cast<double>(n);
          // The typical size of one voxel, used as the scale for the single voxels. A sum of
          // squares of 256 over 64 voxels gives a norm of 16 and an rms of 2.
          const double rms = norm / std::sqrt(count);
          ExpectClose(actual.sum, expected.sum, norm, "sum");
          // Scale 0 makes this check purely relative: squares cannot cancel, so no other measure
          // is needed.
          ExpectClose(actual.sumOfSquares, expected.sumOfSquares, 0.0, "sum of squares");
          ExpectClose(actual.weightedSum, expected.weightedSum, norm, "weighted sum");
          ExpectClose(actual.first, expected.first, rms, "first voxel");
          ExpectClose(actual.centre, expected.centre, rms, "centre voxel");
        }
      }
    }
    // 35 cases of decompositions.txt, 6 with each FFT in edgecases.txt, 3 in oddextents.txt.
    EXPECT_EQ(run, 50);
  }

  TEST(WaveletFilterBank, ReproducesTheTabulatedValues)
  {
    std::ifstream file(DataPath("bankvalues.txt"));
    ASSERT_TRUE(file.good());
    int values = 0;
    std::string line;
    while (std::getline(file, line))
    {
      if (line.empty() || line[0] == '#')
        continue;
      SCOPED_TRACE(line);
      std::istringstream words(line);
      std::string name;
      words >> name;
      const auto bands = static_cast<unsigned int>(ParseNumber(line, "B"));
      const double w = ParseNumber(line, "w");
      // A bank of B bands has B + 1 filters, so the line must hold F0 to FB; ParseNumber reports
      // one that is missing.
      for (unsigned int j = 0; j <= bands; ++j)
      {
        const double expected = ParseNumber(line, "F" + std::to_string(j));
        double actual = 0;
        // The wavelet is a template argument, so the name read at run time has to be turned into
        // one instantiation per case. The default can only be Shannon, as WaveletByName knows four
        // names.
        switch (WaveletByName(name))
        {
          case vexo::Held:
            actual = vexo::wavelets::FilterBankValue<vexo::wavelets::HeldIsotropicWavelet>(w, bands, j);
            break;
          case vexo::Vow:
            actual = vexo::wavelets::FilterBankValue<vexo::wavelets::VowIsotropicWavelet>(w, bands, j);
            break;
          case vexo::Simoncelli:
            actual = vexo::wavelets::FilterBankValue<vexo::wavelets::SimoncelliIsotropicWavelet>(w, bands, j);
            break;
          default:
            actual = vexo::wavelets::FilterBankValue<vexo::wavelets::ShannonIsotropicWavelet>(w, bands, j);
        }
        // The formulas reproduce the table bit for bit.
        EXPECT_EQ(actual, expected) << "F" << j;
        ++values;
      }
    }
    // Without this, a table of nothing but blank and comment lines would pass.
    EXPECT_GT(values, 0);
  }

  TEST(WaveletFilterBank, SquaresSumToOne)
  {
    using namespace vexo::wavelets;
    // The steps of 1/512 add up without rounding, so w takes exact values such as 0.25 at step
    // 128. The tolerance of 1e-15 leaves only a few rounding errors around 1.
    for (unsigned int bands = 1; bands <= 4; ++bands)
      for (double w = 0.0; w < 0.87; w += 1.0 / 512.0)
      {
        double held = 0, vow = 0, simoncelli = 0;
        for (unsigned int j = 0; j <= bands; ++j)
        {
          held += std::pow(FilterBankValue<HeldIsotropicWavelet>(w, bands, j), 2.0);
          vow += std::pow(FilterBankValue<VowIsotropicWavelet>(w, bands, j), 2.0);
          simoncelli += std::pow(FilterBankValue<SimoncelliIsotropicWavelet>(w, bands, j), 2.0);
        }
        EXPECT_NEAR(held, 1.0, 1e-15) << "B " << bands << " w " << w;
        EXPECT_NEAR(vow, 1.0, 1e-15) << "B " << bands << " w " << w;
        EXPECT_NEAR(simoncelli, 1.0, 1e-15) << "B " << bands << " w " << w;
      }
    // Shannon's band and high-pass both include w = 1/4 (v = 1/2 and v = 1/4).
    EXPECT_EQ(FilterBankValue<ShannonIsotropicWavelet>(0.25, 1, 0), 1.0);
    // Both filters are 1 here, so their squares add up to 2. Shannon therefore could not pass the
    // loop above, which reaches w = 0.25.
    EXPECT_EQ(FilterBankValue<ShannonIsotropicWavelet>(0.25, 1, 1), 1.0);
  }

  TEST(WaveletForward, PadsToExtentsOfTwosAndThrees)
  {
    // Pairs of an extent and its padded extent; PadAmount returns just the difference. 37 gives
    // 11, because 48 is the next number with no prime factor but 2 and 3: 40, for one, contains a
    // 5.
    const std::size_t cases[][2] = {{1, 1},   {2, 2},   {5, 6},   {7, 8},   {10, 12}, {13, 16},
                                    {19, 24}, {25, 27}, {27, 27}, {37, 48}, {400, 432}};
    for (const auto &c : cases)
      EXPECT_EQ(c[0] + vexo::wavelets::PadAmount(c[0]), c[1]) << c[0];
  }

  TEST(WaveletForward, ResultBytesBoundHalvesTheExtentsLevelByLevel)
  {
    // Each image holds 8 bytes a voxel and 1024 of bookkeeping.
    const vexo::Image::Pointer image = Fixture3D(); // 12 x 10 x 6 = 720 voxels
    // The bound starts from the image's own 12 x 10 x 6 extents, not from the padded 12 x 12 x 6
    // that the outputs have. Halving rounds down but stops at 1: 10, 5, 2, 1, 1. The 70 levels
    // that WaveletForward would refuse are therefore still counted here.
    const struct
    {
      unsigned int levels, bands;
      long double bytes;
    } cases[] = {
      // 2 bands of 720 voxels, low-pass of 6 x 5 x 3 = 90.
      {1, 2, 2 * (720 * 8 + 1024) + (90 * 8 + 1024)},
      // Level 1 of 90 voxels, low-pass of 3 x 2 x 1 = 6.
      {2, 1, (720 * 8 + 1024) + (90 * 8 + 1024) + (6 * 8 + 1024)},
      // Beyond 64 halvings an image has one voxel: 70 levels are 3 + 67 of one voxel, low-pass too.
      {70, 1, (720 * 8 + 1024) + (90 * 8 + 1024) + (6 * 8 + 1024) + 68.0L * (8 + 1024)},
    };
    for (const auto &c : cases)
      EXPECT_EQ(vexo::WaveletForwardResultBytes(*image, c.levels, c.bands), c.bytes) << c.levels << " x " << c.bands;
  }

  TEST(WaveletForward, LowPassSumIsThePaddedSumOverTwoToTheDL)
  {
    // The low-pass filter is 1 at frequency 0 and every shrink averages 2^D bins.
    const auto twos = [](const itk::Index<2> &) { return 2.0; };
    // The expected value is the padded sum over 2^(D * L). The volume at two levels has D * L = 6,
    // hence 6921 / 64; the 8 x 8 image at two levels has 4, hence 525 / 16.
    struct Case
    {
      const char *what;
      vexo::Image::Pointer image;
      unsigned int levels, bands;
      vexo::BorderCondition border;
      double expected;
    } cases[] = {
      {"8 x 8, sum 525, one level", Fixture2D(), 1, 1, vexo::ZeroFluxNeumann, 525.0 / 4},
      {"8 x 8, two levels", Fixture2D(), 2, 3, vexo::ZeroFluxNeumann, 525.0 / 16},
      {"12 x 10 x 6, padded sum 6921", Fixture3D(), 2, 3, vexo::ZeroFluxNeumann, 6921.0 / 64},
      // 5 x 4 of 2 pads to 6 x 4: the extra column is 0 (sum 40) or a copy (sum 48).
      {"5 x 4 of 2, constant", MakeImage<double, 2>({5, 4}, {1, 1}, {0, 0}, Identity<2>(), twos), 1, 2, vexo::Constant,
       40.0 / 4},
      {"5 x 4 of 2, zero flux", MakeImage<double, 2>({5, 4}, {1, 1}, {0, 0}, Identity<2>(), twos), 1, 2,
       vexo::ZeroFluxNeumann, 48.0 / 4},
      {"5 x 4 of 2, periodic", MakeImage<double, 2>({5, 4}, {1, 1}, {0, 0}, Identity<2>(), twos), 1, 2, vexo::Periodic,
       48.0 / 4},
    };
    for (Case &c : cases)
    {
      const unsigned int dimension = c.image->GetDimension();
      const auto outputs = TransformationOperation::WaveletForward(c.image, c.levels, c.bands, c.border, vexo::Held);
      // Each level gives one output per band and the last level one low-pass more. The count must
      // hold before back() can be taken as the low-pass.
      ASSERT_EQ(outputs.size(), c.levels * c.bands + 1) << c.what;
      const Statistics lowPass = dimension == 2 ? Measure<2>(outputs.back()) : Measure<3>(outputs.back());
      EXPECT_NEAR(lowPass.sum, c.expected, 1e-9 * c.expected) << c.what;
    }
  }

  TEST(WaveletForward, ResultsKeepDirectionAndScaleSpacingPerLevel)
  {
    // Axis 1 pads 10 -> 12 with one sample before: the origin moves by one step of axis 1's direction
    // times its spacing 0.5, along -y unrotated, along +x after the quarter turn.
    struct Case
    {
      Direction<3> direction;
      // One step back along axis 1 subtracts 0.5 times its direction. Unrotated, y goes from -20
      // to -20.5; after the turn the direction is -x, so x goes from 10 to 10.5.
      std::vector<double> origin;
    } cases[] = {{Identity<3>(), {10.0, -20.5, 30.0}}, {QuarterTurn<3>(), {10.5, -20.0, 30.0}}};
    // Outputs 0 to 2 are the bands of level 0, 3 to 5 those of level 1, and 6 is the low-pass,
    // which is shrunk once more than the last level's bands.
    const std::vector<std::vector<double>> spacings = {
      {0.5, 0.5, 2}, {0.5, 0.5, 2}, {0.5, 0.5, 2}, {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, {2, 2, 8}};
    // Odd extents round down when halved: the 3 samples of axis 2 become 1 in the low-pass.
    const std::vector<std::vector<std::size_t>> sizes = {
      {12, 12, 6}, {12, 12, 6}, {12, 12, 6}, {6, 6, 3}, {6, 6, 3}, {6, 6, 3}, {3, 3, 1}};
    for (const Case &c : cases)
    {
      auto input = Fixture3D(c.direction);
      const auto outputs = TransformationOperation::WaveletForward(input, 2, 3, vexo::ZeroFluxNeumann, vexo::Held);
      ASSERT_EQ(outputs.size(), 7u);
      for (std::size_t i = 0; i < outputs.size(); ++i)
      {
        EXPECT_EQ(outputs[i]->GetPixelType(0), vexo::ScalarPixelTypeOf<double>());
        Direction<3> direction;
        const Statistics s = Measure<3>(outputs[i], &direction);
        EXPECT_EQ(s.spacing, spacings[i]) << i;
        EXPECT_EQ(s.size, sizes[i]) << i;
        // Shrinking doubles the spacing but leaves the origin alone, so one origin holds for all
        // seven outputs.
        EXPECT_EQ(s.origin, c.origin) << i;
        EXPECT_EQ(direction, c.direction) << i;
      }
    }
  }

  TEST(WaveletOutputIndexToLevelBand, MapsBandsThenTheLowPass)
  {
    // Pairs of level and band, with levels from 0 and bands from 1. Index 5 is level 5 / 3 = 1,
    // band 5 % 3 + 1 = 3. Band 0 stands for the low-pass and goes with the last level.
    const std::pair<unsigned int, unsigned int> expected[] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {1, 0}};
    for (unsigned int i = 0; i < 7; ++i)
      EXPECT_EQ(vexo::WaveletOutputIndexToLevelBand(i, 2, 3), expected[i]) << i;
    try
    {
      // Two levels of three bands plus the low-pass make 7 outputs, so 7 is the first index out of
      // range.
      vexo::WaveletOutputIndexToLevelBand(7, 2, 3);
      FAIL() << "no exception";
    }
    catch (const itk::ExceptionObject &e)
    {
      EXPECT_STREQ(e.GetDescription(),
                   "itk::ERROR: Failed converting linearIndex 7 with levels: 2 bands: 3 to Level,Band pair : out of bounds");
      EXPECT_STREQ(e.GetLocation(), "unknown");
    }
  }

  TEST(WaveletForward, OtherWaveletValuesSelectShannon)
  {
    auto input = Fixture2D();
    const auto shannon = TransformationOperation::WaveletForward(input, 1, 2, vexo::ZeroFluxNeumann, vexo::Shannon);
    for (int value : {7, -1})
      ExpectSameOutputs(
        TransformationOperation::WaveletForward(input, 1, 2, vexo::ZeroFluxNeumann, static_cast<vexo::WaveletType>(value)),
        shannon,
        2);
    // Not a trivial equality: Held differs.
    const auto held = TransformationOperation::WaveletForward(input, 1, 2, vexo::ZeroFluxNeumann, vexo::Held);
    // If these two were equal, the comparison with Shannon would prove nothing about which wavelet
    // was selected.
    EXPECT_NE(ReadVoxels(held[0], 2), ReadVoxels(shannon[0], 2));
  }

  TEST(WaveletForward, OtherBorderValuesActAsZeroFlux)
  {
    // The 3-D fixture is padded on axis 1, so the border matters.
    auto input = Fixture3D();
    const auto zeroFlux = TransformationOperation::WaveletForward(input, 1, 1, vexo::ZeroFluxNeumann, vexo::Held);
    for (int value : {3, -1})
      ExpectSameOutputs(TransformationOperation::WaveletForward(
                          input, 1, 1, static_cast<vexo::BorderCondition>(value), vexo::Held),
                        zeroFlux,
                        3);
    // A different border has to change the result here, which shows that the equality above is not
    // met by ignoring the argument.
    const auto constant = TransformationOperation::WaveletForward(input, 1, 1, vexo::Constant, vexo::Held);
    EXPECT_NE(ReadVoxels(constant[0], 3), ReadVoxels(zeroFlux[0], 3));
  }

  TEST(WaveletForward, PixelTypesOfEqualValuesAgree)
  {
    auto reference = Fixture2D<double>();
    const auto expected = TransformationOperation::WaveletForward(reference, 2, 2, vexo::Periodic, vexo::Vow);
    std::vector<vexo::Image::Pointer> inputs = {Fixture2D<char>(),
                                                Fixture2D<unsigned char>(),
                                                Fixture2D<short>(),
                                                Fixture2D<unsigned short>(),
                                                Fixture2D<int>(),
                                                Fixture2D<unsigned int>(),
                                                Fixture2D<float>()};
    for (auto &input : inputs)
    {
      // Names the pixel type in a failure, since the inputs are otherwise indistinguishable.
      SCOPED_TRACE(input->GetPixelType(0).GetComponentTypeAsString());
      ExpectSameOutputs(TransformationOperation::WaveletForward(input, 2, 2, vexo::Periodic, vexo::Vow), expected, 2);
    }
  }

  TEST(WaveletForward, CountErrorsComeBeforeAnyWork)
  {
    // The level in the message counts from 0 and is the one whose halving brings an extent down to
    // 0, not the number of levels asked for.
    const auto tooMany = [](unsigned int level) {
      return std::string(vexo::WaveletTooManyLevelsPrefix) + std::to_string(level) + vexo::WaveletTooManyLevelsSuffix;
    };
    const auto ones = [](const itk::Index<3> &) { return 1.0; };
    struct Case
    {
      const char *what;
      vexo::Image::Pointer image;
      unsigned int levels, bands;
      // The exact description is compared, so each row also pins which check comes first when
      // several would fail.
      std::string text;
    } cases[] = {
      {"no bands", Fixture2D(), 1, 0, vexo::WaveletNoBandsText},
      {"no bands is checked first", Fixture2D(), 0, 0, vexo::WaveletNoBandsText},
      {"no levels", Fixture2D(), 0, 1, vexo::WaveletNoLevelsText},
      // 8 -> 4 -> 2 -> 1 -> 0: the fourth halving (level 3) fails.
      {"8 x 8 at 4 levels", Fixture2D(), 4, 1, tooMany(3)},
      {"8 x 8 at 20000 levels", Fixture2D(), 20000, 1, tooMany(3)},
      // 6 -> 3 -> 1 -> 0 on axis 2.
      {"12 x 10 x 6 at 3 levels", Fixture3D(), 3, 1, tooMany(2)},
      {"a single slice", MakeImage<double, 3>({8, 8, 1}, {1, 1, 1}, {0, 0, 0}, Identity<3>(), ones), 1, 1, tooMany(0)},
      {"1 + L x B beyond 32 bits", Fixture2D(), 1, 0xFFFFFFFFu, vexo::WaveletTooManyOutputsText},
    };
    for (Case &c : cases)
    {
      try
      {
        TransformationOperation::WaveletForward(c.image, c.levels, c.bands, vexo::ZeroFluxNeumann, vexo::Held);
        // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would end the test at
        // the first one.
        ADD_FAILURE() << c.what << ": no exception";
      }
      catch (const itk::ExceptionObject &e)
      {
        EXPECT_EQ(std::string(e.GetDescription()), c.text) << c.what;
      }
    }
  }

  TEST(WaveletForward, UnsupportedImagesFailWithTheDispatchMessages)
  {
    vexo::Image::Pointer empty;
    EXPECT_THROW(TransformationOperation::WaveletForward(empty, 1, 1, vexo::ZeroFluxNeumann, vexo::Held), vexo::Exception);

    auto fourD = MakeImage<float, 4>({2, 2, 2, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}, Identity<4>(), [](const itk::Index<4> &) {
      return 1.0;
    });
    try
    {
      TransformationOperation::WaveletForward(fourD, 1, 1, vexo::ZeroFluxNeumann, vexo::Held);
      FAIL() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }

    // Only the layout is set and no voxel is written: the pixel type alone must lead to the
    // refusal.
    auto longImage = vexo::Image::New();
    const unsigned int sizes[] = {2, 2, 2};
    longImage->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 1), 3, sizes);
    try
    {
      TransformationOperation::WaveletForward(longImage, 1, 1, vexo::ZeroFluxNeumann, vexo::Held);
      FAIL() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      // The blanks inside the parentheses are part of the message, and so is the order of the
      // types; the comparison is exact.
      EXPECT_EQ(std::string(e.what()),
                "Pixel type scalar (long) is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }
  }
} // namespace
