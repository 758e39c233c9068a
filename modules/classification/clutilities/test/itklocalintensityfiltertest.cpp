#include "itklocalintensityfilter.h"

#include <gtest/gtest.h>

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkImageRegionIterator.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "filtertesthelpers.h"

namespace
{
  using vexo::test::SameValue;

  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  template <class T, unsigned int D>
  using FilterType = itk::LocalIntensityFilter<itk::Image<T, D>>;
  template <unsigned int D>
  using MaskType = itk::Image<unsigned short, D>;

  struct Peaks
  {
    double local = NaN;
    double global = NaN;
    double maximum = -std::numeric_limits<double>::max();
  };

  void ExpectSame(const Peaks &actual, const Peaks &expected)
  {
    EXPECT_PRED2(SameValue, actual.local, expected.local);
    EXPECT_PRED2(SameValue, actual.global, expected.global);
    EXPECT_PRED2(SameValue, actual.maximum, expected.maximum);
  }

  /** The peaks by their definition: for every masked voxel c the mean over all image voxels w, in
   *  storage order, whose offset w - c mapped by direction times spacing is shorter than the range. */
  template <class T, unsigned int D>
  Peaks BruteForce(const itk::Image<T, D> *image, const MaskType<D> *mask, double range)
  {
    using ImageType = itk::Image<T, D>;
    const auto &direction = image->GetDirection();
    const auto &spacing = image->GetSpacing();
    T maximum = std::numeric_limits<T>::lowest();
    Peaks peaks;
    const auto keepLarger = [](double &peak, double mean) {
      if (!std::isnan(mean) && (std::isnan(peak) || mean > peak))
        peak = mean;
    };
    for (itk::ImageRegionConstIteratorWithIndex<ImageType> c(image, image->GetLargestPossibleRegion()); !c.IsAtEnd(); ++c)
    {
      if (mask->GetPixel(c.GetIndex()) == 0)
        continue;
      double sum = 0.0, count = 0.0;
      for (itk::ImageRegionConstIteratorWithIndex<ImageType> w(image, image->GetLargestPossibleRegion()); !w.IsAtEnd(); ++w)
      {
        double squared = 0.0;
        for (unsigned int i = 0; i < D; ++i)
        {
          double component = 0.0;
          for (unsigned int j = 0; j < D; ++j)
            component += direction[i][j] * spacing[j] * static_cast<double>(w.GetIndex()[j] - c.GetIndex()[j]);
          squared += component * component;
        }
        if (range > std::sqrt(squared))
        {
          sum += static_cast<double>(w.Get());
          count += 1.0;
        }
      }
      const double mean = sum / count;
      keepLarger(peaks.global, mean);
      if (c.Get() == maximum)
        keepLarger(peaks.local, mean);
      else if (maximum < c.Get())
      {
        maximum = c.Get();
        peaks.local = mean;
      }
    }
    peaks.maximum = static_cast<double>(maximum);
    return peaks;
  }

  template <class T, unsigned int D>
  Peaks RunFilter(const itk::Image<T, D> *image, const MaskType<D> *mask, double range, unsigned int workUnits)
  {
    auto filter = FilterType<T, D>::New();
    filter->SetInput(image);
    filter->SetMask(const_cast<MaskType<D> *>(mask));
    filter->SetRange(range);
    filter->SetNumberOfWorkUnits(workUnits);
    filter->Update();
    return {filter->GetLocalPeak(), filter->GetGlobalPeak(), filter->GetLocalMaximum()};
  }

  /** A mask of the image's grid with about `share` of its voxels set, to 1, 2 or 65535. */
  template <unsigned int D>
  typename MaskType<D>::Pointer RandomMask(const std::vector<unsigned int> &size, double share, unsigned seed)
  {
    auto mask = vexo::test::MakeImage<unsigned short, D>(size);
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const unsigned short values[] = {1, 2, 65535};
    unsigned int k = 0;
    for (itk::ImageRegionIterator<MaskType<D>> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(draw(engine) < share ? values[k++ % 3] : 0);
    return mask;
  }

  /** Spacing and a rotation by `degrees` in the plane of the first two axes. */
  template <class TImage>
  void SetGeometry(TImage *image, const std::vector<double> &spacing, double degrees)
  {
    typename TImage::SpacingType s;
    for (unsigned int i = 0; i < TImage::ImageDimension; ++i)
      s[i] = spacing[i];
    image->SetSpacing(s);
    typename TImage::DirectionType direction;
    direction.SetIdentity();
    const double angle = degrees * 3.141592653589793 / 180.0;
    direction[0][0] = std::cos(angle);
    direction[0][1] = -std::sin(angle);
    direction[1][0] = std::sin(angle);
    direction[1][1] = std::cos(angle);
    image->SetDirection(direction);
  }

  struct RandomCase
  {
    std::vector<unsigned int> size;
    std::vector<double> spacing;
    double degrees;
    double range;
    double maskShare;
  };

  // Ranges across the spacing (1.5: a 3x3x3 block without corners at 1 mm), beyond the image
  // (every voxel counts for every centre), anisotropic and rotated grids, sparse and full masks.
  const RandomCase RandomCases[] = {
    {{9, 8, 7}, {1.0, 1.0, 1.0}, 0.0, 1.5, 0.3},
    {{9, 8, 7}, {1.0, 1.0, 1.0}, 0.0, 3.2, 1.0},
    {{10, 7, 6}, {0.5, 0.7, 2.0}, 0.0, 2.1, 0.2},
    {{8, 8, 6}, {0.8, 1.1, 1.6}, 30.0, 2.5, 0.25},
    {{5, 4, 3}, {1.0, 1.0, 1.0}, 0.0, 1e9, 0.5},
  };

  template <class T>
  void CheckRandomCases(double low, double high, double nanShare = 0.0)
  {
    unsigned seed = 11;
    for (const RandomCase &c : RandomCases)
    {
      SCOPED_TRACE(::testing::Message() << "range " << c.range << ", rotation " << c.degrees);
      auto image = vexo::test::MakeRandomImage<T, 3>(c.size, low, high, ++seed);
      if (nanShare > 0.0)
      {
        std::mt19937 engine(seed);
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        for (itk::ImageRegionIterator<itk::Image<T, 3>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
          if (draw(engine) < nanShare)
            it.Set(std::numeric_limits<T>::quiet_NaN());
      }
      SetGeometry(image.GetPointer(), c.spacing, c.degrees);
      const auto mask = RandomMask<3>(c.size, c.maskShare, seed);
      const Peaks expected = BruteForce(image.GetPointer(), mask.GetPointer(), c.range);
      const Peaks one = RunFilter(image.GetPointer(), mask.GetPointer(), c.range, 1);
      ExpectSame(one, expected);
      // The result does not depend on how the image is split.
      ExpectSame(RunFilter(image.GetPointer(), mask.GetPointer(), c.range, 8), one);
      ExpectSame(RunFilter(image.GetPointer(), mask.GetPointer(), c.range, 3), one);
    }
  }

  // Integer means are exact, and floating-point sums run in position order in both: all equal exactly.
  TEST(LocalIntensityFilter, MatchesTheBruteForceMeanOnRandomVolumes)
  {
    CheckRandomCases<short>(-1000.0, 1000.0);
    CheckRandomCases<unsigned char>(0.0, 4.0); // few values: many equally bright voxels
    CheckRandomCases<double>(-1.0, 1.0);
  }

  // A NaN intensity makes the means around it NaN; those take part in neither peak, however the
  // image is split.
  TEST(LocalIntensityFilter, NanMeansTakePartInNeitherPeak)
  {
    CheckRandomCases<float>(0.0, 3.0, 0.02);

    // Two equally bright voxels; the NaN lies within range of the first one only.
    auto image = vexo::test::MakeImage<float, 3>({6, 1, 1}, {5, 1, 0, 0, 1, 5});
    image->SetPixel({{2, 0, 0}}, std::numeric_limits<float>::quiet_NaN());
    auto mask = vexo::test::MakeImage<unsigned short, 3>({6, 1, 1}, {1, 0, 0, 0, 1, 1});
    for (unsigned int workUnits : {1u, 2u, 6u})
    {
      Peaks peaks = RunFilter(image.GetPointer(), mask.GetPointer(), 2.5, workUnits);
      EXPECT_EQ(peaks.local, 2.0);  // (0 + 1 + 5) / 3 at x = 5; at x = 0 the mean is NaN
      EXPECT_EQ(peaks.global, 2.0); // at x = 4 as well
      EXPECT_EQ(peaks.maximum, 5.0);
    }
    // Only NaN means: no peak.
    mask->FillBuffer(0);
    mask->SetPixel({{0, 0, 0}}, 1);
    const Peaks nanOnly = RunFilter(image.GetPointer(), mask.GetPointer(), 2.5, 1);
    EXPECT_TRUE(std::isnan(nanOnly.local));
    EXPECT_TRUE(std::isnan(nanOnly.global));
    EXPECT_EQ(nanOnly.maximum, 5.0);
  }

  TEST(LocalIntensityFilter, MatchesTheBruteForceMeanIn2D)
  {
    auto image = vexo::test::MakeRandomImage<int, 2>({13, 11}, -50.0, 50.0, 5);
    SetGeometry(image.GetPointer(), {0.9, 1.3}, 20.0);
    const auto mask = RandomMask<2>({13, 11}, 0.4, 5);
    ExpectSame(RunFilter(image.GetPointer(), mask.GetPointer(), 3.3, 4), BruteForce(image.GetPointer(), mask.GetPointer(), 3.3));
  }

  /** The filter with its split into pieces open to the test. */
  class SplitFilter : public FilterType<short, 3>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(SplitFilter);
    using Self = SplitFilter;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    using FilterType<short, 3>::SplitRequestedRegion;

  protected:
    SplitFilter() = default;
  };

  // Pieces follow the masked voxels: with a mask in the first two and the last of ten slices every
  // piece still gets at least one slice, the pieces cover the slices once, in order, and two pieces
  // split after the second slice, where two thirds of the masked voxels lie.
  TEST(LocalIntensityFilter, PiecesCoverEverySliceOnceAndFollowTheMask)
  {
    auto image = vexo::test::MakeRandomImage<short, 3>({4, 3, 10}, 0.0, 50.0, 9);
    auto mask = vexo::test::MakeImage<unsigned short, 3>({4, 3, 10});
    for (itk::IndexValueType x = 0; x < 4; ++x)
      for (itk::IndexValueType y = 0; y < 3; ++y)
      {
        for (itk::IndexValueType z : {0, 1, 9})
          mask->SetPixel({{x, y, z}}, 1);
      }
    auto filter = SplitFilter::New();
    filter->SetInput(image);
    filter->SetMask(mask);
    filter->SetRange(1.5);
    filter->Update();
    for (unsigned int pieces = 1; pieces <= 12; ++pieces)
    {
      SCOPED_TRACE(pieces);
      itk::IndexValueType next = 0;
      unsigned int total = pieces;
      for (unsigned int i = 0; i < total; ++i)
      {
        itk::ImageRegion<3> piece;
        total = filter->SplitRequestedRegion(i, pieces, piece);
        EXPECT_EQ(total, std::min(pieces, 10u));
        if (i >= total)
          break;
        EXPECT_EQ(piece.GetIndex(2), next);
        EXPECT_GE(piece.GetSize(2), 1u);
        EXPECT_EQ(piece.GetSize(0), 4u);
        EXPECT_EQ(piece.GetSize(1), 3u);
        next += static_cast<itk::IndexValueType>(piece.GetSize(2));
      }
      EXPECT_EQ(next, 10);
    }
    itk::ImageRegion<3> first;
    filter->SplitRequestedRegion(0, 2, first);
    EXPECT_EQ(first.GetSize(2), 2u);
    const Peaks expected = BruteForce(image.GetPointer(), mask.GetPointer(), 1.5);
    for (unsigned int workUnits = 1; workUnits <= 8; ++workUnits)
      ExpectSame(RunFilter(image.GetPointer(), mask.GetPointer(), 1.5, workUnits), expected);
  }

  // Range 1 at 1 mm: the face neighbours lie at exactly 1 and are out, so every mean is the voxel itself.
  TEST(LocalIntensityFilter, NeighboursAtExactlyTheRangeAreOut)
  {
    auto image = vexo::test::MakeImage<short, 3>({3, 3, 3});
    image->FillBuffer(100);
    image->SetPixel({{1, 1, 1}}, 7);
    image->SetPixel({{0, 0, 0}}, 4);
    auto mask = vexo::test::MakeImage<unsigned short, 3>({3, 3, 3});
    mask->SetPixel({{1, 1, 1}}, 1);
    mask->SetPixel({{0, 0, 0}}, 1);
    const Peaks peaks = RunFilter(image.GetPointer(), mask.GetPointer(), 1.0, 2);
    EXPECT_EQ(peaks.local, 7.0);
    EXPECT_EQ(peaks.global, 7.0);
    EXPECT_EQ(peaks.maximum, 7.0);
  }

  TEST(LocalIntensityFilter, EmptyMaskGivesNaNPeaksAndTheTypesLowestMaximum)
  {
    const auto checkEmpty = [](auto *image, double lowest) {
      using T = typename std::remove_pointer_t<decltype(image)>::PixelType;
      auto mask = vexo::test::MakeImage<unsigned short, 3>({4, 3, 2});
      for (unsigned int workUnits : {1u, 8u})
      {
        const Peaks peaks = RunFilter<T, 3>(image, mask.GetPointer(), 2.0, workUnits);
        EXPECT_TRUE(std::isnan(peaks.local));
        EXPECT_TRUE(std::isnan(peaks.global));
        EXPECT_EQ(peaks.maximum, lowest);
      }
    };
    checkEmpty(vexo::test::MakeImage<unsigned char, 3>({4, 3, 2}).GetPointer(), 0.0);
    checkEmpty(vexo::test::MakeImage<char, 3>({4, 3, 2}).GetPointer(), -128.0);
    checkEmpty(vexo::test::MakeImage<float, 3>({4, 3, 2}).GetPointer(), -3.4028234663852886e38);
  }

  TEST(LocalIntensityFilter, RejectsARangeWithoutVolumeAMissingMaskAndAMaskOfAnotherSize)
  {
    auto image = vexo::test::MakeImage<short, 3>({4, 3, 2});
    auto mask = vexo::test::MakeImage<unsigned short, 3>({4, 3, 2});
    for (double range : {0.0, -1.0, NaN, std::numeric_limits<double>::infinity()})
    {
      SCOPED_TRACE(range);
      auto filter = FilterType<short, 3>::New();
      filter->SetInput(image);
      filter->SetMask(mask);
      filter->SetRange(range);
      EXPECT_THROW(filter->Update(), itk::ExceptionObject);
    }
    auto noMask = FilterType<short, 3>::New();
    noMask->SetInput(image);
    noMask->SetRange(2.0);
    EXPECT_THROW(noMask->Update(), itk::ExceptionObject);

    auto otherSize = FilterType<short, 3>::New();
    otherSize->SetInput(image);
    otherSize->SetMask(vexo::test::MakeImage<unsigned short, 3>({4, 3, 3}));
    otherSize->SetRange(2.0);
    try
    {
      otherSize->Update();
      FAIL() << "no exception for a mask of another size";
    }
    catch (const itk::ExceptionObject &e)
    {
      EXPECT_NE(std::string(e.GetDescription()).find("The mask size [4, 3, 3] differs from the image size [4, 3, 2]"),
                std::string::npos)
        << e.GetDescription();
    }
  }

  // Output 0 is the input itself, and a smaller region asked of it still computes over every voxel.
  TEST(LocalIntensityFilter, PassesTheInputThroughAndAlwaysReadsTheWholeImage)
  {
    auto image = vexo::test::MakeRandomImage<int, 3>({6, 5, 4}, 0.0, 100.0, 3);
    const std::vector<int> before(image->GetBufferPointer(), image->GetBufferPointer() + 120);
    auto mask = RandomMask<3>({6, 5, 4}, 0.5, 3);
    auto filter = FilterType<int, 3>::New();
    filter->SetInput(image);
    filter->SetMask(mask);
    filter->SetRange(1.8);
    itk::ImageRegion<3> corner({{0, 0, 0}}, {{2, 2, 1}});
    filter->GetOutput()->SetRequestedRegion(corner);
    filter->GetOutput()->Update();

    EXPECT_EQ(filter->GetOutput()->GetBufferPointer(), image->GetBufferPointer());
    EXPECT_EQ(filter->GetOutput()->GetBufferedRegion(), image->GetLargestPossibleRegion());
    EXPECT_EQ(filter->GetOutput()->GetRequestedRegion(), image->GetLargestPossibleRegion());
    EXPECT_EQ(std::vector<int>(image->GetBufferPointer(), image->GetBufferPointer() + 120), before);
    ExpectSame({filter->GetLocalPeak(), filter->GetGlobalPeak(), filter->GetLocalMaximum()},
               BruteForce(image.GetPointer(), mask.GetPointer(), 1.8));
  }

  TEST(LocalIntensityFilter, ObjectStateOutputsAndPrinting)
  {
    auto filter = FilterType<double, 3>::New();
    EXPECT_STREQ(filter->GetNameOfClass(), "LocalIntensityFilter");
    using CharFilter = FilterType<char, 2>;
    EXPECT_STREQ(CharFilter::New()->GetNameOfClass(), "LocalIntensityFilter");
    EXPECT_EQ(filter->GetRange(), 0.0);
    EXPECT_EQ(filter->GetLocalPeak(), 0.0);
    EXPECT_EQ(filter->GetGlobalPeak(), 0.0);
    EXPECT_EQ(filter->GetLocalMaximum(), 0.0);

    // Outputs 1 to 6 are decorated doubles, every other index an image.
    for (unsigned int index : {1u, 6u})
      EXPECT_NE(dynamic_cast<itk::SimpleDataObjectDecorator<double> *>(filter->MakeOutput(index).GetPointer()), nullptr);
    for (unsigned int index : {0u, 7u})
      EXPECT_NE((dynamic_cast<itk::Image<double, 3> *>(filter->MakeOutput(index).GetPointer())), nullptr);

    // SetRange marks a change, a NaN always; SetMask never.
    filter->SetRange(2.0);
    const auto time = filter->GetMTime();
    filter->SetRange(2.0);
    EXPECT_EQ(filter->GetMTime(), time);
    filter->SetMask(vexo::test::MakeImage<unsigned short, 3>({2, 2, 2}));
    EXPECT_EQ(filter->GetMTime(), time);
    filter->SetRange(NaN);
    const auto nanTime = filter->GetMTime();
    EXPECT_GT(nanTime, time);
    filter->SetRange(NaN);
    EXPECT_GT(filter->GetMTime(), nanTime);

    // Run it, then print: the listing ends with ITK's two tolerance lines and the three results.
    auto image = vexo::test::MakeImage<double, 3>({2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8});
    auto mask = vexo::test::MakeImage<unsigned short, 3>({2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 1});
    filter->SetInput(image);
    filter->SetMask(mask);
    filter->SetRange(0.5);
    filter->Update();
    std::ostringstream printed;
    filter->Print(printed); // the filter's own lines at an indent of two blanks
    std::vector<std::string> lines;
    std::istringstream text(printed.str());
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    ASSERT_GE(lines.size(), 5u);
    const std::vector<std::string> last(lines.end() - 5, lines.end());
    EXPECT_EQ(last[0].rfind("  CoordinateTolerance: ", 0), 0u) << last[0];
    EXPECT_EQ(last[1].rfind("  DirectionTolerance: ", 0), 0u) << last[1];
    EXPECT_EQ(last[2], "  Local Peak: 8");
    EXPECT_EQ(last[3], "  Global Peak: 8");
    EXPECT_EQ(last[4], "  Local Maximum: 8");

    // A new filter made from this one starts afresh.
    const itk::LightObject::Pointer created = filter->CreateAnother();
    auto another = dynamic_cast<FilterType<double, 3> *>(created.GetPointer());
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(another->GetLocalPeak(), 0.0);
    EXPECT_EQ(another->GetRange(), 0.0);
    EXPECT_EQ(another->GetMask(), nullptr);
  }
} // namespace
