#include "voxelfeaturecomputations.h"

#include <itkHessianRecursiveGaussianImageFilter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkUnaryFunctorImageFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

#include "matrixfirsteigenvalue.h"
#include "vexoimagetoitk.h"

namespace
{
  template <class T, unsigned int D>
  using ImageType = itk::Image<T, D>;

  /** An image of the given size whose voxel at index p holds f(p). */
  template <class T, unsigned int D>
  typename ImageType<T, D>::Pointer MakeImage(unsigned int side, std::function<double(const itk::Index<D>&)> f, double spacing = 1.0)
  {
    auto image = ImageType<T, D>::New();
    typename ImageType<T, D>::SizeType size;
    size.Fill(side);
    image->SetRegions(size);
    typename ImageType<T, D>::SpacingType spacings;
    spacings.Fill(spacing);
    image->SetSpacing(spacings);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      it.Set(static_cast<T>(f(it.GetIndex())));
    }
    return image;
  }

  /** The toolkit image as itk::Image<T,D>; fails when its pixel type or dimension differ. */
  template <class T, unsigned int D>
  typename ImageType<T, D>::Pointer AsItk(const vexo::Image::Pointer& image)
  {
    return vexo::ToItkImage<ImageType<T, D>>(static_cast<const vexo::Image*>(image.GetPointer()));
  }

  template <unsigned int D>
  itk::Index<D> Centre(unsigned int side)
  {
    itk::Index<D> index;
    index.Fill(side / 2);
    return index;
  }
} // namespace

TEST(VoxelFeatureComputations, GaussianValueIsAVarianceInPhysicalUnits)
{
  // An impulse smoothed with variance 4 spreads with a second moment of 4 mm^2, i.e. 4 voxels^2
  // at spacing 1 and 1 voxel^2 at spacing 2. The kernel is cut where its tails fall below 1%,
  // which takes a few tenths off; read as a standard deviation the value would give 16.
  for (double spacing : {1.0, 2.0})
  {
    const unsigned int side = 41;
    auto impulse = MakeImage<float, 2>(side, [&](const itk::Index<2>& p) { return p == Centre<2>(side) ? 1000.0 : 0.0; }, spacing);
    vexo::Image::Pointer result;
    ComputeGaussianImage(impulse.GetPointer(), 4.0, result);
    auto smoothed = AsItk<float, 2>(result);
    double weight = 0, moment = 0;
    for (itk::ImageRegionIteratorWithIndex<ImageType<float, 2>> it(smoothed, smoothed->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const double dx = it.GetIndex()[0] - 20.0;
      weight += it.Get();
      moment += dx * dx * it.Get();
    }
    EXPECT_NEAR(4.0 / (spacing * spacing), moment / weight, 0.4) << "spacing " << spacing;
    EXPECT_EQ(spacing, smoothed->GetSpacing()[0]);
  }
}

TEST(VoxelFeatureComputations, DifferenceOfGaussiansIsTakenInThePixelType)
{
  // DoG(v) = G(v) - G(0.66 * 0.66 v) voxel by voxel, in T: where the narrow smoothing is larger the
  // integer types wrap around.
  const double v = 1.0;
  auto edge = [](const itk::Index<2>& p) { return p[0] < 8 ? 10.0 : 200.0; };

  auto uchar = MakeImage<unsigned char, 2>(16, edge);
  vexo::Image::Pointer dog, broad, narrow;
  ComputeDifferenceOfGaussianImage(uchar.GetPointer(), v, dog);
  ComputeGaussianImage(uchar.GetPointer(), v, broad);
  ComputeGaussianImage(uchar.GetPointer(), 0.4356 * v, narrow);
  auto d = AsItk<unsigned char, 2>(dog), b = AsItk<unsigned char, 2>(broad), n = AsItk<unsigned char, 2>(narrow);
  bool wrapped = false;
  for (itk::ImageRegionIteratorWithIndex<ImageType<unsigned char, 2>> it(d, d->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
  {
    const int expected = (b->GetPixel(it.GetIndex()) - n->GetPixel(it.GetIndex()) + 256) % 256;
    ASSERT_EQ(expected, it.Get()) << it.GetIndex();
    wrapped = wrapped || b->GetPixel(it.GetIndex()) < n->GetPixel(it.GetIndex());
  }
  EXPECT_TRUE(wrapped); // just inside the bright side the narrow smoothing is brighter

  // A float image keeps the negative difference there.
  auto real = MakeImage<float, 2>(16, edge);
  ComputeDifferenceOfGaussianImage(real.GetPointer(), v, dog);
  EXPECT_LT((AsItk<float, 2>(dog)->GetPixel({{8, 8}})), 0.0f);
  EXPECT_GT((AsItk<float, 2>(dog)->GetPixel({{7, 8}})), 0.0f);
}

TEST(VoxelFeatureComputations, LaplacianWorksAtSigmaOneAfterTheSmoothing)
{
  // The Laplacian of x^2 + y^2 is 4 whatever the pre-smoothing: the value only smooths.
  auto paraboloid = MakeImage<float, 2>(64, [](const itk::Index<2>& p) { return std::pow(p[0] - 32.0, 2) + std::pow(p[1] - 32.0, 2); });
  for (double v : {1.0, 4.0})
  {
    vexo::Image::Pointer result;
    ComputeLaplacianOfGaussianImage(paraboloid.GetPointer(), v, result);
    EXPECT_NEAR(4.0, (AsItk<float, 2>(result)->GetPixel({{32, 32}})), 0.05) << v;
  }
}

TEST(VoxelFeatureComputations, HessianEigenvaluesAscendingAsDoubleImages)
{
  // 3-D: f = -x^2 + 2y^2 - 3z^2 has the Hessian diag(-2, 4, -6): eigenvalues -6, -2, 4.
  {
    auto saddle = MakeImage<short, 3>(24, [](const itk::Index<3>& p) {
      const double x = p[0] - 12.0, y = p[1] - 12.0, z = p[2] - 12.0;
      return -x * x + 2 * y * y - 3 * z * z;
    });
    std::vector<vexo::Image::Pointer> results{vexo::Image::New(), vexo::Image::New(), vexo::Image::New()};
    ComputeHessianEigenvalueImages(saddle.GetPointer(), 1.0, results);
    const double expected[3] = {-6, -2, 4};
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(expected[i], (AsItk<double, 3>(results[i])->GetPixel(Centre<3>(24))), 0.05) << i;
    }
  }
  // 2-D bright blob: f = -x^2 - 3y^2, negative definite, eigenvalues -6 and -2 (not 0). The third
  // image of the list is left as it was.
  {
    auto blob = MakeImage<float, 2>(32, [](const itk::Index<2>& p) {
      const double x = p[0] - 16.0, y = p[1] - 16.0;
      return -x * x - 3 * y * y;
    });
    vexo::Image::Pointer untouched = vexo::Image::New();
    std::vector<vexo::Image::Pointer> results{vexo::Image::New(), vexo::Image::New(), untouched};
    ComputeHessianEigenvalueImages(blob.GetPointer(), 2.0, results);
    EXPECT_NEAR(-6.0, (AsItk<double, 2>(results[0])->GetPixel(Centre<2>(32))), 0.05);
    EXPECT_NEAR(-2.0, (AsItk<double, 2>(results[1])->GetPixel(Centre<2>(32))), 0.05);
    EXPECT_EQ(untouched, results[2]);
    EXPECT_FALSE(results[2]->IsInitialized());
  }
}

namespace
{
  /** The eigenvalue images as the tensor filter and the per-eigenvalue functor filter give them. */
  template <class T, unsigned int D>
  std::vector<typename ImageType<double, D>::Pointer> TensorFilterEigenvalues(ImageType<T, D>* image, double sigma)
  {
    using TensorImage = itk::Image<itk::SymmetricSecondRankTensor<double, D>, D>;
    auto hessian = itk::HessianRecursiveGaussianImageFilter<ImageType<T, D>, TensorImage>::New();
    hessian->SetInput(image);
    hessian->SetSigma(sigma);
    std::vector<typename ImageType<double, D>::Pointer> eigenvalues;
    for (unsigned int i = 0; i < D; ++i)
    {
      using Eigenvalue = Functor::MatrixFirstEigenvalue<typename TensorImage::PixelType, double>;
      auto filter = itk::UnaryFunctorImageFilter<TensorImage, ImageType<double, D>, Eigenvalue>::New();
      filter->SetInput(hessian->GetOutput());
      filter->GetFunctor().EigenvalueIndex = i;
      filter->Update();
      eigenvalues.push_back(filter->GetOutput());
    }
    return eigenvalues;
  }

  template <class T, unsigned int D>
  void ExpectSameHessianEigenvaluesAsTheTensorFilter(const std::vector<unsigned int>& sizes, const std::vector<double>& spacings, double variance)
  {
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> draw(0, 1000);
    auto image = ImageType<T, D>::New();
    typename ImageType<T, D>::SizeType size;
    typename ImageType<T, D>::SpacingType spacing;
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = sizes[i];
      spacing[i] = spacings[i];
    }
    image->SetRegions(size);
    image->SetSpacing(spacing);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      it.Set(static_cast<T>(draw(engine)));
    }

    const auto expected = TensorFilterEigenvalues(image.GetPointer(), std::sqrt(variance));
    std::vector<vexo::Image::Pointer> results{vexo::Image::New(), vexo::Image::New(), vexo::Image::New()};
    ComputeHessianEigenvalueImages(image.GetPointer(), variance, results);
    for (unsigned int i = 0; i < D; ++i)
    {
      auto actual = AsItk<double, D>(results[i]);
      ASSERT_EQ(expected[i]->GetLargestPossibleRegion(), actual->GetLargestPossibleRegion());
      EXPECT_EQ(expected[i]->GetSpacing(), actual->GetSpacing());
      std::size_t differing = 0;
      for (itk::ImageRegionIteratorWithIndex<ImageType<double, D>> it(expected[i], expected[i]->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const double value = actual->GetPixel(it.GetIndex());
        // Bit for bit: the same tensors go through the same eigenvalue routine.
        if (!(value == it.Get() || (std::isnan(value) && std::isnan(it.Get()))))
        {
          ++differing;
        }
      }
      EXPECT_EQ(0u, differing) << D << "-D, eigenvalue " << i;
    }
  }
} // namespace

TEST(VoxelFeatureComputations, HessianEigenvaluesAreThoseOfTheTensorFilterBitForBit)
{
  // Noise at anisotropic spacing: every component has its own spacing factor and no tensor is flat.
  ExpectSameHessianEigenvaluesAsTheTensorFilter<short, 3>({19, 14, 11}, {0.7, 1.3, 2.1}, 2.0);
  ExpectSameHessianEigenvaluesAsTheTensorFilter<float, 3>({9, 12, 16}, {1.0, 1.0, 3.0}, 0.5);
  ExpectSameHessianEigenvaluesAsTheTensorFilter<float, 2>({23, 17}, {0.5, 1.5}, 4.0);
  ExpectSameHessianEigenvaluesAsTheTensorFilter<unsigned char, 2>({6, 40}, {1.0, 1.0}, 1.0);
}

TEST(VoxelFeatureComputations, HessianWithVarianceZeroFailsBeforeReplacingAnything)
{
  auto image = MakeImage<float, 2>(8, [](const itk::Index<2>& p) { return double(p[0]); });
  vexo::Image::Pointer first = vexo::Image::New();
  std::vector<vexo::Image::Pointer> results{first, vexo::Image::New(), vexo::Image::New()};
  EXPECT_THROW(ComputeHessianEigenvalueImages(image.GetPointer(), 0.0, results), itk::ExceptionObject);
  EXPECT_EQ(first, results[0]);
  EXPECT_FALSE(results[0]->IsInitialized());
}

TEST(VoxelFeatureComputations, LocalStatisticsAppendFiveImagesOfTheInputType)
{
  // A 2 x 1 image holding 0 and 9 with radius 1: voxel 0 sees six 0s and three 9s.
  auto image = ImageType<int, 2>::New();
  image->SetRegions(ImageType<int, 2>::SizeType{{2, 1}});
  image->Allocate(true);
  image->SetPixel({{1, 0}}, 9);
  std::vector<vexo::Image::Pointer> images{vexo::Image::New()};
  ComputeLocalStatisticImages(image.GetPointer(), images, 1);
  ASSERT_EQ(6u, images.size());
  const int expected[5] = {0, 9, 3, 4, 9}; // minimum, maximum, mean, sqrt(18) truncated, range
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(expected[i], (AsItk<int, 2>(images[i + 1])->GetPixel({{0, 0}}))) << i;
  }
}

TEST(VoxelFeatureComputations, LocalHistogramsAppendOneImagePerBin)
{
  // A zero image under the layout -3 + k * 0.6: every position of the 11 x 11 square is in bin 5.
  auto zeros = MakeImage<short, 2>(6, [](const itk::Index<2>&) { return 0.0; });
  std::vector<vexo::Image::Pointer> images;
  ComputeLocalHistogramImages(zeros.GetPointer(), images, -3.0, 0.6);
  ASSERT_EQ(11u, images.size());
  for (int k = 0; k < 11; ++k)
  {
    EXPECT_EQ(k == 5 ? 121 : 0, (AsItk<short, 2>(images[k])->GetPixel({{2, 3}}))) << k;
  }

  // -3;3;6: offset -3, width 1. A 6 x 1 row holding -2.5 .. 2.5 puts one value in each bin; at
  // voxel 0 the 11 x 11 square reads x = 0 six times per row and x = 1..5 once.
  auto row = ImageType<float, 2>::New();
  row->SetRegions(ImageType<float, 2>::SizeType{{6, 1}});
  row->Allocate();
  for (long x = 0; x < 6; ++x)
  {
    row->SetPixel({{x, 0}}, x - 2.5f);
  }
  images.clear();
  ComputeBinnedLocalHistogramImages(row.GetPointer(), images, {-3, 3, 6});
  ASSERT_EQ(6u, images.size());
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_EQ(k == 0 ? 66.0f : 11.0f, (AsItk<float, 2>(images[k])->GetPixel({{0, 0}}))) << k;
  }

  // The bin count is rounded to the nearest integer, halves away from zero.
  for (const auto& [requested, bins] : {std::pair<double, std::size_t>{2.5, 3}, {2.4, 2}, {20, 20}})
  {
    images.clear();
    ComputeBinnedLocalHistogramImages(row.GetPointer(), images, {0, 100, requested});
    EXPECT_EQ(bins, images.size()) << requested;
  }
}
