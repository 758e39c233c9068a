/*
 * Checks how a toolkit image takes its layout, geometry, pixel type and voxels from an ITK image.
 * The first group calls InitializeByItk and compares dimensions, the index-to-world matrix and the
 * log messages for odd spacings and directions. The second group calls ItkImageToVexoImage, which
 * also copies voxels, and follows what happens to the handle passed in. Two helpers supply the
 * input: MakeItkImage goes through ITK's setters, while MakeUncheckedImage gets past them for
 * values that ITK would refuse.
 */
#include "vexobridgetesthelpers.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimageaccessor.h"

#include <gtest/gtest.h>
#include <itkVectorImage.h>

#include <cmath>
#include <limits>

namespace
{
  template <unsigned int D>
  typename itk::Image<float, D>::Pointer MakeItkImage(std::array<unsigned int, D> size,
                                                      std::array<double, D> spacing,
                                                      typename itk::Image<float, D>::DirectionType direction = {})
  {
    auto image = itk::Image<float, D>::New();
    typename itk::Image<float, D>::SizeType itkSize;
    typename itk::Image<float, D>::SpacingType itkSpacing;
    for (unsigned int i = 0; i < D; ++i)
    {
      itkSize[i] = size[i];
      itkSpacing[i] = spacing[i];
    }
    image->SetRegions(itkSize);
    image->SetSpacing(itkSpacing);
    // An all-zero matrix stands for "no direction given" and leaves ITK's identity in place. Both
    // ends are tested because a matrix of zeros and negative entries has the maximum 0.
    if (direction.GetVnlMatrix().max_value() != 0.0 || direction.GetVnlMatrix().min_value() != 0.0)
      image->SetDirection(direction);
    image->Allocate();
    float value = 0;
    // Each voxel holds its own offset in the buffer, so an expected value can be worked out from
    // the index alone.
    for (float *p = image->GetBufferPointer(), *end = p + image->GetPixelContainer()->Size(); p != end; ++p)
      *p = value++;
    return image;
  }

  /** ITK refuses singular directions and aborts on NaN spacings in its setters; the bridge must
   *  still cope with images that carry them, so this image type writes them directly. */
  class UncheckedImage : public itk::Image<float, 3>
  {
  public:
    using Self = UncheckedImage;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    // Writes the member alone; the matrices that ITK derives from direction and spacing are not
    // recomputed. Such an image serves for reading back GetDirection and GetSpacing, not for
    // index-to-point conversions.
    void ForceDirection(const DirectionType &direction) { this->m_Direction = direction; }
    void ForceSpacing(const SpacingType &spacing) { this->m_Spacing = spacing; }
  };

  // Sets regions and spacing but allocates no pixels, which is enough for InitializeByItk in the
  // tests that use it. The direction stays identity unless ForceDirection is called afterwards.
  UncheckedImage::Pointer MakeUncheckedImage(std::array<double, 3> spacing)
  {
    auto image = UncheckedImage::New();
    itk::Size<3> size = {{2, 2, 2}};
    image->SetRegions(size);
    UncheckedImage::SpacingType itkSpacing;
    for (unsigned int i = 0; i < 3; ++i)
      itkSpacing[i] = spacing[i];
    image->ForceSpacing(itkSpacing);
    return image;
  }

  // Column i of the matrix is the direction of axis i times its spacing, so with an identity
  // direction the diagonal holds the spacings.
  vexo::BaseGeometry::MatrixType MatrixOf(const vexo::Image *image) { return image->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix(); }

  // One row of the third-axis table: the spacing and slice count that go in, then the log entry
  // and the matrix entry expected to come out.
  struct SpacingCase
  {
    const char *name;
    std::array<double, 3> spacing;
    unsigned int slices;
    // Expected log level; a negative value means that no message may appear.
    int level;
    std::string message;
    double correctedAxis2;
  };
} // namespace

TEST(InitializeByItk, PlainTwoDimensionalImage)
{
  auto itkImage = MakeItkImage<2>({64, 48}, {0.5, 0.7});
  itk::Image<float, 2>::PointType origin;
  origin[0] = 10;
  origin[1] = 20;
  itkImage->SetOrigin(origin);

  quolog::ScopedCapture log;
  auto image = vexo::Image::New();
  image->InitializeByItk(itkImage.GetPointer());
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(image->GetDimension(), 2u);
  // Four entries are read although the image has two dimensions: the unused axes must be there
  // with size 1.
  EXPECT_EQ((std::vector<unsigned int>(image->GetDimensions(), image->GetDimensions() + 4)), (std::vector<unsigned int>{64, 48, 1, 1}));
  EXPECT_EQ(image->GetPixelType(0), vexo::ScalarPixelTypeOf<float>());
  const auto m = MatrixOf(image);
  EXPECT_EQ(m[0][0], 0.5);
  EXPECT_EQ(m[1][1], 0.7);
  // The missing third axis gets spacing 1, and below it origin 0.
  EXPECT_EQ(m[2][2], 1.0);
  EXPECT_EQ(m[0][1], 0.0);
  const auto o = image->GetGeometry(0)->GetOrigin();
  EXPECT_EQ(o[0], 10.0);
  EXPECT_EQ(o[1], 20.0);
  EXPECT_EQ(o[2], 0.0);
  EXPECT_EQ(image->GetSlicedGeometry(0)->GetSlices(), 1u);
  EXPECT_EQ(image->GetTimeSteps(), 1u);
}

TEST(InitializeByItk, TwoDimensionalNegativeSpacingIsReplacedNotInverted)
{
  quolog::ScopedCapture log;
  auto image = vexo::Image::New();
  // The ITK image is a temporary that ends with this statement, so the checks below read what the
  // toolkit image has kept for itself.
  image->InitializeByItk(MakeItkImage<2>({4, 4}, {0.5, -0.8}).GetPointer());
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0].level, quolog::Error);
  EXPECT_EQ(log.Messages()[0].function, "vexo::Image::InitializeByItk");
  EXPECT_EQ(log.Messages()[0].text, "Illegal value of itk::Image::GetSpacing()[1]=-0.8. Using 1.0 instead.");
  // The result is 1.0 and not 0.8: the sign flip is for the third axis of a single slice, as the
  // next test shows.
  EXPECT_EQ(image->GetGeometry(0)->GetSpacing()[1], 1.0);
  EXPECT_EQ(image->GetGeometry(0)->GetSpacing()[0], 0.5);
}

TEST(InitializeByItk, ThirdSpacingCorrections)
{
  const double e = vexo::eps;
  const SpacingCase cases[] = {
    // One slice and a negative third spacing: the sign flips, with a warning.
    {"one slice inverted", {1, 1, -2.5}, 1, quolog::Warn, "Illegal value of itk::Image::GetSpacing()[2]=-2.5. Using inverted value 2.5", 2.5},
    // Two slices: the same spacing is an error and becomes 1.
    {"two slices replaced", {1, 1, -2.5}, 2, quolog::Error, "Illegal value of itk::Image::GetSpacing()[2]=-2.5. Using 1.0 instead.", 1.0},
    // Exactly -eps is not below -eps: replaced, not inverted.
    {"minus eps replaced", {1, 1, -e}, 1, quolog::Error, "Illegal value of itk::Image::GetSpacing()[2]=-1e-12. Using 1.0 instead.", 1.0},
    // ITK itself refuses a spacing of exactly 0; a tiny one stands for it.
    {"tiny replaced", {1, 1, 1e-13}, 1, quolog::Error, "Illegal value of itk::Image::GetSpacing()[2]=1e-13. Using 1.0 instead.", 1.0},
    // eps itself passes unchanged.
    {"eps kept", {1, 1, e}, 1, -1, "", e},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    quolog::ScopedCapture log;
    auto image = vexo::Image::New();
    // The slice count becomes the third size. It decides between flipping and replacing: -2.5
    // gives 2.5 with one slice and 1.0 with two.
    image->InitializeByItk(MakeItkImage<3>({2, 2, c.slices}, c.spacing).GetPointer());
    if (c.level < 0)
    {
      EXPECT_TRUE(log.Messages().empty());
    }
    else
    {
      // Has to stop the test when the count is wrong, as the next lines index the first message.
      ASSERT_EQ(log.Messages().size(), 1u);
      EXPECT_EQ(log.Messages()[0].level, c.level);
      EXPECT_EQ(log.Messages()[0].text, c.message);
    }
    // The tolerance must lie far below eps, which is 1e-12: with a wider one, a matrix entry of 0
    // would pass for the "eps kept" row.
    EXPECT_NEAR(MatrixOf(image)[2][2], c.correctedAxis2, 1e-24);
  }
}

TEST(InitializeByItk, DegenerateDirectionBecomesDiagonalAfterTheSpacingMessages)
{
  itk::Image<float, 3>::DirectionType direction;
  direction.SetIdentity();
  direction[1][1] = 0.0; // column 1 is all zeros
  direction[0][0] = -1.0;
  quolog::ScopedCapture log;
  auto image = vexo::Image::New();
  // Needs the unchecked image, since ITK's own setter refuses a direction with a zero column.
  auto itkImage = MakeUncheckedImage({1e-13, 2.0, 3.0});
  itkImage->ForceDirection(direction);
  image->InitializeByItk(itkImage.GetPointer());
  // Two faults give two messages in a fixed order, spacing before direction. The matrix is
  // therefore built from the corrected spacings (1, 2, 3), not from the 1e-13 passed in.
  ASSERT_EQ(log.Messages().size(), 2u);
  EXPECT_EQ(log.Messages()[0].text, "Illegal value of itk::Image::GetSpacing()[0]=1e-13. Using 1.0 instead.");
  EXPECT_EQ(log.Messages()[1].level, quolog::Error);
  EXPECT_EQ(log.Messages()[1].text, "Illegal matrix returned by itk::Image::GetDirection():-1 0 0\n0 0 0\n0 0 1\n Using identity instead.");
  const auto m = MatrixOf(image);
  // diag(corrected spacing): the valid column 0 loses its sign as well.
  EXPECT_EQ(m[0][0], 1.0);
  EXPECT_EQ(m[1][1], 2.0);
  EXPECT_EQ(m[2][2], 3.0);
}

TEST(InitializeByItk, NegativeDirectionEntriesAreValidAndNaNPassesUnchecked)
{
  itk::Image<float, 3>::DirectionType direction;
  direction.SetIdentity();
  direction[0][0] = -1.0;
  auto image = vexo::Image::New();
  image->InitializeByItk(MakeItkImage<3>({2, 2, 2}, {0.5, 1, 1}, direction).GetPointer());
  // Direction -1 times spacing 0.5. A mirrored axis is a valid direction, so the sign survives
  // here, unlike in the test before.
  EXPECT_EQ(MatrixOf(image)[0][0], -0.5);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The capture starts after the first call, so it covers the NaN image alone.
  quolog::ScopedCapture log;
  auto itkImage = MakeUncheckedImage({nan, 1, 1});
  image->InitializeByItk(itkImage.GetPointer());
  // Comparisons with NaN are false, so it is neither below nor inside a limit; it raises no
  // message and ends up in the matrix.
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_TRUE(std::isnan(MatrixOf(image)[0][0]));
}

TEST(InitializeByItk, NullChangesNothingAndOneAndFourDimensionsWork)
{
  auto image = vexo::Image::New();
  // The cast gives the template its image type, which a bare nullptr could not.
  image->InitializeByItk(static_cast<itk::Image<float, 3> *>(nullptr));
  EXPECT_FALSE(image->IsInitialized());

  image->InitializeByItk(MakeItkImage<1>({7}, {0.25}).GetPointer());
  EXPECT_EQ(image->GetDimension(), 1u);
  EXPECT_EQ(MatrixOf(image)[0][0], 0.25);

  // The fourth axis becomes the time steps; its spacing is not used.
  vexo::Image::Pointer handle;
  // The handle is null on entry, so the call has to create the image.
  vexo::ItkImageToVexoImage(MakeItkImage<4>({2, 3, 4, 5}, {1, 2, 3, 9}).GetPointer(), handle);
  EXPECT_EQ(handle->GetDimension(), 4u);
  EXPECT_EQ(handle->GetTimeSteps(), 5u);
  // Step 4 is the last of the five, which shows that the later time steps have a geometry too.
  EXPECT_EQ(handle->GetSlicedGeometry(4)->GetSlices(), 4u);
  EXPECT_EQ(MatrixOf(handle)[2][2], 3.0);
  // Every time step is copied: the last voxel of the last volume is 2*3*4*5 - 1.
  vexo::ImageReadAccessor read(handle.GetPointer(), handle->GetVolumeData(4));
  // A volume has 2*3*4 = 24 voxels, so its last one is at 23. In the ITK buffer that is 4*24 + 23
  // = 119.
  EXPECT_EQ(static_cast<const float *>(read.GetData())[23], 119.0f);
}

TEST(InitializeByItk, VectorImageGivesAVectorPixelWithOneComponentPerChannel)
{
  auto vectorImage = itk::VectorImage<double, 3>::New();
  itk::Size<3> size = {{4, 3, 2}};
  vectorImage->SetRegions(size);
  // Must come before Allocate, because the buffer of a VectorImage is sized by the number of
  // components per pixel.
  vectorImage->SetNumberOfComponentsPerPixel(2);
  vectorImage->Allocate();

  auto image = vexo::Image::New();
  image->InitializeByItk(vectorImage.GetPointer(), 2);
  const vexo::PixelType type = image->GetPixelType(0);
  EXPECT_EQ(type.GetPixelType(), itk::IOPixelEnum::VECTOR);
  EXPECT_EQ(type.GetComponentType(), itk::IOComponentEnum::DOUBLE);
  EXPECT_EQ(type.GetNumberOfComponents(), 2u);
  // This is the size of one component, not of the whole pixel with its two doubles.
  EXPECT_EQ(type.GetBytesPerComponent(), sizeof(double));
  EXPECT_EQ(image->GetNumberOfChannels(), 2u);
  EXPECT_EQ(image->GetDimension(), 3u);
  EXPECT_EQ(image->GetDimension(2), 2u);
  // Such an image is no scalar image of the dispatch.
  EXPECT_NE(type, vexo::ScalarPixelTypeOf<double>(2));
}

TEST(ItkImageToVexoImage, CopiesVoxelsAndReusesTheHandlesImage)
{
  vexo::Image::Pointer handle;
  {
    auto itkImage = MakeItkImage<3>({3, 2, 2}, {1, 1, 1});
    vexo::ItkImageToVexoImage(itkImage.GetPointer(), handle);
  } // the ITK image is gone; the toolkit image keeps its own copy
  {
    vexo::ImageReadAccessor read(handle.GetPointer());
    // 3*2*2 = 12 voxels, so offset 11 is the last one and holds 11.
    EXPECT_EQ(static_cast<const float *>(read.GetData())[11], 11.0f);
  }

  // Kept to show that the second conversion refills the same object: others who hold the image,
  // such as otherHolder, see the new content.
  vexo::Image *identity = handle.GetPointer();
  vexo::Image::Pointer otherHolder = handle;
  // A typed view of the old content stays valid while the image is refilled.
  auto view = vexo::ToItkImage<itk::Image<float, 3>>(handle.GetPointer());
  vexo::ItkImageToVexoImage(MakeItkImage<2>({5, 5}, {2, 2}).GetPointer(), handle);
  EXPECT_EQ(handle.GetPointer(), identity);
  EXPECT_EQ(otherHolder->GetDimension(), 2u);
  EXPECT_EQ(otherHolder->GetDimension(0), 5u);
  itk::Index<3> last = {{2, 1, 1}};
  // Index (2, 1, 1) in the old 3x2x2 layout is offset 2 + 3*1 + 6*1 = 11, so the view still reads
  // the old voxels after the image has become 5x5.
  EXPECT_EQ(view->GetPixel(last), 11.0f);
}

TEST(ItkImageToVexoImage, RefusesAPartlyBufferedImageAndKeepsTheHandle)
{
  auto itkImage = MakeItkImage<3>({3, 2, 2}, {1, 1, 1});
  itk::ImageRegion<3> part = itkImage->GetLargestPossibleRegion();
  // Cuts the third axis from 2 to 1: the buffered region is then 3x2x1 while the largest possible
  // region stays 3x2x2.
  part.SetSize(2, 1);
  itkImage->SetBufferedRegion(part);
  vexo::Image::Pointer handle;
  EXPECT_THROW(vexo::ItkImageToVexoImage(itkImage.GetPointer(), handle), vexo::Exception);
  // The failed call leaves no half-filled image behind in the handle.
  EXPECT_TRUE(handle.IsNull());
}
