/*
 * Checks the opposite direction, from a toolkit image to a typed ITK image. vexo::ImageToItk is
 * the adapter that takes an input, checks it and produces the ITK image on Update;
 * vexo::ToItkImage gives the same kind of view in one call. The tests cover refused inputs, shared
 * and copied memory, geometry and warnings. Access counts on the toolkit image serve as the
 * measure of how long a view holds on to its memory.
 */
#include "vexobridgetesthelpers.h"
#include "vexoimagebridgeinstances.h"

#include <gtest/gtest.h>

#include <cmath>

using vexotest::MakeRampImage;

namespace
{
  struct InputCheckCase
  {
    const char *name;
    vexo::Image::Pointer image;
    unsigned int line;
    std::string textAfterAddress;
  };

  // Gives the image to a fresh adapter and compares the whole exception, including the reported
  // file and line. The expected text is put together at run time because it contains the adapter's
  // address.
  template <typename TImage>
  void ExpectInputError(const vexo::Image *image, unsigned int line, const std::string &text)
  {
    auto adapter = vexo::ImageToItk<TImage>::New();
    std::ostringstream address;
    address << static_cast<const void *>(adapter.GetPointer());
    try
    {
      adapter->SetInput(image);
      FAIL() << "no exception";
    }
    catch (const itk::ExceptionObject &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()), "itk::ERROR: ImageSource(" + address.str() + "): " + text);
      EXPECT_EQ(e.GetLine(), line);
      EXPECT_STREQ(e.GetFile(), "modules/core/include/vexoimagetoitk");
      EXPECT_STREQ(e.GetLocation(), "unknown");
    }
    // A refused image must not be left behind as an input.
    EXPECT_EQ(adapter->GetNumberOfIndexedInputs(), 0u);
  }
} // namespace

TEST(ImageToItk, InputCheckRejectsNullWrongDimensionAndWrongPixelType)
{
  ExpectInputError<itk::Image<float, 3>>(nullptr, 274, "image is null");
  // The dimension must match exactly: a 3-D image is refused for a 2-D view just as a 2-D image is
  // for a 3-D view.
  ExpectInputError<itk::Image<float, 2>>(MakeRampImage<float>({2, 2, 2}), 279, "image has dimension 3 instead of 2");
  ExpectInputError<itk::Image<float, 3>>(MakeRampImage<float>({2, 2}), 279, "image has dimension 2 instead of 3");
  ExpectInputError<itk::Image<int, 3>>(MakeRampImage<float>({2, 2, 2}), 284, "image has wrong pixel type ");
  // A vector image of float is not a scalar float image.
  auto vectorImage = vexo::Image::New();
  const unsigned int dims[3] = {2, 2, 2};
  // Dimension and component type both fit; the three components per pixel alone make it the wrong
  // pixel type.
  vectorImage->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::VECTOR, 3), 3, dims);
  ExpectInputError<itk::Image<float, 3>>(vectorImage, 284, "image has wrong pixel type ");
}

TEST(ImageToItk, SharedViewWritesThroughAndHoldsWriteAccessUntilReleased)
{
  auto image = MakeRampImage<short>({4, 3, 2});
  {
    // A pointer to a non-const image gives a view with write access; the const pointer at the end
    // of this test gives one with read access.
    auto view = vexo::ToItkImage<itk::Image<short, 3>>(image.GetPointer());
    EXPECT_EQ(image->GetWriteAccessCount(), 1);
    itk::Index<3> index = {{3, 2, 1}};
    view->SetPixel(index, -7);
    vexo::ImageReadAccessor read(image.GetPointer());
    // Voxel (3,2,1) sits at 3 + 4*2 + 12*1 = 23 in buffer order.
    EXPECT_EQ(static_cast<const short *>(read.GetData())[23], -7);
    // Equal addresses show that the view works on the toolkit image's own voxels.
    EXPECT_EQ(view->GetBufferPointer(), read.GetData());
    EXPECT_STREQ(view->GetPixelContainer()->GetNameOfClass(), "ImportVexoImageContainer");

    // Another image that takes over the container keeps the access alive.
    auto other = itk::Image<short, 3>::New();
    other->SetRegions(view->GetLargestPossibleRegion());
    other->SetPixelContainer(view->GetPixelContainer());
    // The access belongs to the pixel container, not to the ITK image, so dropping the view
    // changes nothing while other still holds the container.
    view = nullptr;
    EXPECT_EQ(image->GetWriteAccessCount(), 1);
  }
  // With the end of the block the last holder of the container is gone, and the write access with
  // it.
  EXPECT_EQ(image->GetWriteAccessCount(), 0);

  const vexo::Image *constImage = image.GetPointer();
  auto readView = vexo::ToItkImage<itk::Image<short, 3>>(constImage);
  EXPECT_EQ(image->GetReadAccessCount(), 1);
  EXPECT_EQ(image->GetWriteAccessCount(), 0);
}

TEST(ImageToItk, CopiedViewIsIndependentAndReleasesAccessAtOnce)
{
  auto image = MakeRampImage<double>({3, 3});
  auto adapter = vexo::ImageToItk<itk::Image<double, 2>>::New();
  adapter->SetInput(image.GetPointer());
  adapter->CopyMemoryOn();
  adapter->Update();
  itk::Image<double, 2>::Pointer copy = adapter->GetOutput();
  // Adapter and copy are both still alive here: a copying adapter needs the access no longer than
  // its Update.
  EXPECT_EQ(image->GetWriteAccessCount(), 0);
  itk::Index<2> index = {{1, 1}};
  // Index (1, 1) in a 3x3 image is offset 1 + 3*1 = 4, and the ramp holds 4 there.
  EXPECT_EQ(copy->GetPixel(index), 4.0);
  copy->SetPixel(index, 100.0);
  vexo::ImageReadAccessor read(image.GetPointer());
  EXPECT_EQ(static_cast<const double *>(read.GetData())[4], 4.0);
}

TEST(ImageToItk, LaterInputCountsAndTheEarlierStaysReferenced)
{
  auto first = MakeRampImage<int>({2, 2});
  auto second = MakeRampImage<int>({5, 1});
  auto adapter = vexo::ImageToItk<itk::Image<int, 2>>::New();
  adapter->SetInput(first.GetPointer());
  adapter->SetInput(second.GetPointer());
  const int referencesBefore = first->GetReferenceCount();
  adapter->Update();
  // A width of 5 identifies the second image; the first is 2 wide.
  EXPECT_EQ(adapter->GetOutput()->GetLargestPossibleRegion().GetSize()[0], 5u);
  EXPECT_EQ(adapter->GetNumberOfIndexedInputs(), 2u);
  adapter = nullptr;
  // Exactly one reference goes away with the adapter, the one it kept on the earlier input.
  EXPECT_EQ(first->GetReferenceCount(), referencesBefore - 1);
}

TEST(ImageToItk, GeometryOfTheView)
{
  // 3-D: spacing (0.5, 0.5, 2) without rotation gives the identity direction.
  auto image = MakeRampImage<float>({2, 2, 2});
  vexo::Vector3D spacing;
  spacing[0] = 0.5; spacing[1] = 0.5; spacing[2] = 2;
  image->GetGeometry(0)->SetSpacing(spacing);
  auto view = vexo::ToItkImage<itk::Image<float, 3>>(image.GetPointer());
  EXPECT_EQ(view->GetSpacing()[2], 2.0);
  EXPECT_TRUE(view->GetDirection().GetVnlMatrix().is_identity());

  // 2-D with an in-plane rotation and (0, 0, 1) as third row and column keeps the rotation.
  auto plane = MakeRampImage<float>({3, 2});
  vexo::BaseGeometry::MatrixType m;
  m.SetIdentity();
  // Column 0 is (0, 1) with length 1, column 1 is (-2, 0) with length 2. The lengths become the
  // spacing, and the normalised columns the direction, so entry [0][1] comes out as -2 / 2 = -1.
  m[0][0] = 0; m[0][1] = -2; m[1][0] = 1; m[1][1] = 0; // 90 degrees, spacing (1, 2)
  plane->GetGeometry(0)->GetIndexToWorldTransform()->SetMatrix(m);
  auto planeView = vexo::ToItkImage<itk::Image<float, 2>>(plane.GetPointer());
  EXPECT_EQ(planeView->GetSpacing()[1], 2.0);
  EXPECT_EQ(planeView->GetDirection()[0][1], -1.0);
  EXPECT_EQ(planeView->GetDirection()[1][0], 1.0);

  // A third-axis spacing other than 1 drops the 2-D rotation.
  m[2][2] = 3.0;
  // The in-plane part is the same as before, so the lost rotation below comes from the third axis
  // alone.
  plane->GetGeometry(0)->GetIndexToWorldTransform()->SetMatrix(m);
  using PlaneImage = itk::Image<float, 2>;
  EXPECT_TRUE(vexo::ToItkImage<PlaneImage>(plane.GetPointer())->GetDirection().GetVnlMatrix().is_identity());
}

TEST(ImageToItk, ImageWithoutMemoryWarnsOncePerPassWhenWarningsAreOn)
{
  auto capture = vexotest::WarningCapture::New();
  // The output window and the warning flag are global to the process, so their present values are
  // kept here for the two calls that end this test.
  itk::OutputWindow::Pointer previous = itk::OutputWindow::GetInstance();
  itk::OutputWindow::SetInstance(capture);
  const bool warnings = itk::Object::GetGlobalWarningDisplay();

  auto empty = vexo::Image::New();
  // One axis of size 0 is enough: the layout is valid but has 4*0*2 = 0 voxels to import.
  const unsigned int dims[3] = {4, 0, 2};
  empty->InitializeLayout(vexo::ScalarPixelTypeOf<unsigned char>(), 3, dims);

  itk::Object::GlobalWarningDisplayOn();
  auto adapter = vexo::ImageToItk<itk::Image<unsigned char, 3>>::New();
  adapter->SetInput(empty.GetPointer());
  adapter->Update();
  ASSERT_EQ(capture->warnings.size(), 1u);
  std::ostringstream expected;
  // The text has the adapter's address in it, so it is built at run time and compared as a whole.
  expected << "WARNING: In modules/core/include/vexoimagetoitk, line 130\nImageSource ("
           << static_cast<const void *>(adapter.GetPointer()) << "): no image data to import in ITK image\n\n";
  EXPECT_EQ(capture->warnings[0], expected.str());
  EXPECT_EQ(adapter->GetOutput()->GetBufferedRegion().GetNumberOfPixels(), 0u);

  itk::Object::GlobalWarningDisplayOff();
  vexo::ToItkImage<itk::Image<unsigned char, 3>>(empty.GetPointer());
  // Still the one warning from before: the second pass over the same empty image stays silent.
  EXPECT_EQ(capture->warnings.size(), 1u);

  itk::Object::SetGlobalWarningDisplay(warnings);
  itk::OutputWindow::SetInstance(previous);
}

TEST(ImageToItk, ContainerPrintsItsAccessorAndSetterFlagsModifyOnlyOnChange)
{
  auto adapter = vexo::ImageToItk<itk::Image<float, 2>>::New();
  const auto time = adapter->GetMTime();
  // These three calls set the values that the adapter already has, so its modification time must
  // not move; a needless change would make the next Update run again.
  adapter->SetCopyMemory(false);
  adapter->SetChannel(0);
  adapter->SetAccessorOptions(0);
  EXPECT_EQ(adapter->GetMTime(), time);
  adapter->SetAccessorOptions(4);
  EXPECT_GT(adapter->GetMTime(), time);
  EXPECT_STREQ(adapter->GetNameOfClass(), "ImageSource");

  auto image = MakeRampImage<float>({2, 2});
  auto view = vexo::ToItkImage<itk::Image<float, 2>>(image.GetPointer());
  std::ostringstream printed;
  view->GetPixelContainer()->Print(printed);
  // The address after the prefix differs from run to run, so the search stops at "0x".
  EXPECT_NE(printed.str().find("ImageAccessor: 0x"), std::string::npos);

  auto noInput = vexo::ImageToItk<itk::Image<float, 2>>::New();
  EXPECT_THROW(noInput->Update(), itk::ExceptionObject);
}
