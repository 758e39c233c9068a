/*
 * Draws small images with known values through the slice compositor and compares single pixels
 * with colours worked out by hand. Most cases share one path: an image is built, wrapped in a
 * node, put into a storage, and Compose draws a slice of the reference geometry into a Picture
 * that ExpectPixels reads. The ramp image gives neighbouring voxels different greys, so a pixel
 * taken from the wrong voxel shows up as a wrong number. The last test goes through the rendering
 * manager and a renderer instead, where a stepper position picks the slice.
 */
#include "vexobaserenderer.h"
#include "vexocolorproperty.h"
#include "vexorenderingmanager.h"
#include "vexoslicecompositor.h"
#include "vexorenderingtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
  using vexotest::Grey;
  using vexotest::MakeImage;
  using vexotest::MakeNode;
  using vexotest::Picture;
  using Rgb = std::array<int, 3>;

  // The scene of most cases: a 4 x 4 x 3 short image, v = 10 x + 20 y + 5 z (0 .. 100), so that
  // the grey of v is round(2.55 v).
  short Ramp(unsigned int x, unsigned int y, unsigned int z) { return static_cast<short>(10 * x + 20 * y + 5 * z); }

  // The largest value is at voxel (3, 3, 2): 30 + 60 + 10 = 100. The spacing moves the voxels in
  // the world but leaves their values alone, so one table of greys serves every spacing.
  vexo::Image::Pointer RampImage(std::array<double, 3> spacing = {1, 1, 1})
  {
    return MakeImage<short>({4, 4, 3}, Ramp, vexotest::Scaled(vexotest::Identity, spacing));
  }

  // One pixel to check. `why` holds the arithmetic behind the colour and is printed when the
  // comparison fails.
  struct Expected
  {
    unsigned int x, y;
    Rgb rgb;
    const char *why;
  };

  // Uses EXPECT, so a wrong pixel does not hide the ones after it; a whole pattern of failures
  // tells more about a shifted or scaled slice than the first one.
  void ExpectPixels(const Picture &picture, const std::vector<Expected> &expected)
  {
    for (const Expected &e : expected)
      EXPECT_EQ(picture.At(e.x, e.y), e.rgb) << "pixel (" << e.x << ", " << e.y << "): " << e.why;
  }

  // Takes a new compositor for each call, so nothing remembered from an earlier drawing can affect
  // the result. The test of changed voxels needs the opposite and keeps a compositor of its own.
  Picture Compose(vexo::DataStorage &storage, const vexo::BaseGeometry &reference, unsigned int slice, unsigned int width, unsigned int height)
  {
    Picture picture(width, height);
    vexo::SliceCompositor compositor;
    compositor.Compose(*storage.GetAll(), reference, slice, width, height, picture.bytes.data());
    return picture;
  }

  // The mask is set at voxel (1, 2) in each slice and at voxel (3, 0) in slice 0 alone. The same
  // scene is drawn three times, with one property of the mask's node changed between the drawings.
  TEST(SliceCompositor, GreyImageWithABinaryImageBlendedOverIt)
  {
    auto image = RampImage();
    auto mask = MakeImage<unsigned char>({4, 4, 3}, [](unsigned int x, unsigned int y, unsigned int z) {
      return static_cast<unsigned char>((x == 1 && y == 2) || (x == 3 && y == 0 && z == 0));
    });
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(MakeNode(image));
    // Kept in a variable because the colour and the binary flag are changed on this node after it
    // has been added to the storage.
    auto maskNode = MakeNode(mask);
    storage->Add(maskNode);

    // 8 x 8 pixels for 4 x 4 voxels: pixel (x, y) shows voxel (x / 2, y / 2).
    ExpectPixels(Compose(*storage, *image->GetGeometry(), 0, 8, 8),
                 {{0, 0, Grey(0), "v 0 is the bottom of the range"},
                  {2, 0, Grey(26), "v 10: 25.5 rounds up"},
                  {4, 2, Grey(102), "v 40"},
                  {7, 7, Grey(230), "v 90: 229.5 rounds up"},
                  {2, 4, {192, 64, 64}, "v 50 is grey 128, under red: 0.5 128 + 127.5"},
                  {3, 5, {192, 64, 64}, "the same voxel"},
                  {6, 0, {166, 39, 39}, "v 30 is grey 77, under red: 38.5 + 127.5 and 38.5"}});

    // The node's colour replaces red: (0, 0.6, 0.2) over grey 128 gives (64, 140.5, 89.5), rounded up.
    maskNode->SetProperty("color", vexo::ColorProperty::New(0.0f, 0.6f, 0.2f));
    ExpectPixels(Compose(*storage, *image->GetGeometry(), 0, 8, 8), {{2, 4, {64, 141, 90}, "coloured blend"}});

    // Without its binary flag the mask is drawn in grey over the image: 0 and 1 become 0 and 255.
    maskNode->SetProperty("binary", vexo::BoolProperty::New(false));
    ExpectPixels(Compose(*storage, *image->GetGeometry(), 0, 8, 8), {{2, 4, Grey(255), "mask voxel 1"}, {4, 2, Grey(0), "mask voxel 0"}});
  }

  // The scale is the smaller of the two pixels-per-millimetre ratios, and the rest is split evenly
  // between the two sides. For 4 mm x 4 mm in 16 x 8 pixels it is min(16 / 4, 8 / 4) = 2, so the
  // slice is 8 columns wide and starts at column (16 - 8) / 2 = 4. The cases check pixels on both
  // sides of such an edge.
  TEST(SliceCompositor, FitsTheSliceIntoThePictureCentredWithItsAspectRatio)
  {
    struct Case
    {
      std::array<double, 3> spacing;
      unsigned int width, height;
      std::vector<Expected> expected;
    } cases[] = {
      // 4 mm x 8 mm in 8 x 8 pixels: 1 pixel a mm, columns 2 .. 5, each voxel 1 x 2 pixels.
      {{1, 2, 1}, 8, 8,
       {{1, 7, Grey(0), "left of the slice"},
        {6, 0, Grey(0), "right of the slice"},
        {2, 7, Grey(153), "voxel (0, 3), v 60"},
        {5, 0, Grey(77), "voxel (3, 0), v 30"},
        {3, 3, Grey(77), "row centre 3.5 mm lies in voxel row 1: voxel (1, 1), v 30"},
        {3, 4, Grey(128), "row centre 4.5 mm lies in voxel row 2: voxel (1, 2), v 50"}}},
      // 4 mm x 4 mm in 16 x 8 pixels: 2 pixels a mm, columns 4 .. 11.
      {{1, 1, 1}, 16, 8,
       {{3, 4, Grey(0), "left of the slice"},
        {12, 4, Grey(0), "right of the slice"},
        {6, 0, Grey(26), "voxel (1, 0)"},
        {11, 7, Grey(230), "voxel (3, 3)"}}},
      // 4 mm x 4 mm in 8 x 16 pixels: rows 4 .. 11.
      {{1, 1, 1}, 8, 16,
       {{2, 3, Grey(0), "above the slice"},
        {2, 4, Grey(26), "voxel (1, 0)"},
        {7, 11, Grey(230), "voxel (3, 3)"},
        {7, 12, Grey(0), "below the slice"}}},
    };
    for (const Case &c : cases)
    {
      // The loop runs all cases through the same lines, so the trace is what tells a failure of
      // one case from that of another.
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", row spacing " + std::to_string(c.spacing[1]));
      // The image is its own reference geometry here, so the spacing changes the shape of the
      // slice but not which voxels can be seen.
      auto image = RampImage(c.spacing);
      auto storage = vexo::StandaloneDataStorage::New();
      storage->Add(MakeNode(image));
      ExpectPixels(Compose(*storage, *image->GetGeometry(), 0, c.width, c.height), c.expected);
    }
  }

  // A slice begins half a voxel before the centre of its first voxel, at world -0.5. At two pixels
  // a millimetre the centre of column 3 therefore lies at x 1.25 and that of column 4 at 1.75, on
  // either side of the mask's edge at 1.5. A mask sampled by its index instead of its world
  // position would cover other pixels.
  TEST(SliceCompositor, SamplesAnImageOnAnotherGridAtTheSameWorldPoints)
  {
    auto image = RampImage();
    // One slice at z 0 of 2 x 2 voxels of 2 mm; voxel (0, 0) covers x 1.5 .. 3.5 and y -0.5 .. 1.5,
    // which are the picture's columns 4 .. 7 and rows 0 .. 3.
    auto mask = MakeImage<unsigned char>({2, 2, 1}, [](unsigned int x, unsigned int y, unsigned int) { return static_cast<unsigned char>(x == 0 && y == 0); },
                                         vexotest::Scaled(vexotest::Identity, {2, 2, 1}), {2.5, 0.5, 0});
    // The ramp is the reference and the mask is drawn over it. Where the mask has no voxel the
    // image must show through unchanged, which the two grey pixels below check.
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(MakeNode(image));
    storage->Add(MakeNode(mask));

    ExpectPixels(Compose(*storage, *image->GetGeometry(), 0, 8, 8),
                 {{4, 0, {153, 26, 26}, "image voxel (2, 0), v 20, grey 51, under the mask"},
                  {7, 3, {192, 64, 64}, "image voxel (3, 1), v 50, under the mask"},
                  {3, 0, Grey(26), "x 1.25 lies before the mask"},
                  {4, 4, Grey(153), "y 1.75 lies in the mask's voxel row 1, which is 0"}});
    // Slice 1 lies at z 1, beyond the mask's only slice.
    ExpectPixels(Compose(*storage, *image->GetGeometry(), 1, 8, 8), {{4, 0, Grey(64), "image voxel (2, 0, 1), v 25: 63.75"}});
  }

  // The world point of each pixel is taken back to a continuous index of the image, and the
  // nearest voxel is drawn. The chosen points have fractions such as 1.75 and 1.25, which round to
  // different voxels, so cutting the fraction off instead of rounding would fail.
  TEST(SliceCompositor, SamplesAnObliqueImage)
  {
    // Index to world x = i - j, y = i + j: axes turned by 45 degrees with spacing sqrt(2); the
    // image's index of a world point is i = (x + y) / 2, j = (y - x) / 2. Values 10 i + 30 j of
    // 0 .. 80 give the grey round(255 w / 80).
    auto oblique = MakeImage<short>({3, 3, 1}, [](unsigned int i, unsigned int j, unsigned int) { return static_cast<short>(10 * i + 30 * j); },
                                    {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}});
    // Supplies the slice plane and is not added to the storage. What appears in the picture comes
    // from the oblique image alone, and pixels outside it stay black.
    auto reference = RampImage();
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(MakeNode(oblique));
    // Pixel (x, y) of 8 x 8 lies at world (-0.5 + (x + 0.5) / 2, -0.5 + (y + 0.5) / 2).
    ExpectPixels(Compose(*storage, *reference->GetGeometry(), 0, 8, 8),
                 {{4, 4, Grey(64), "world (1.75, 1.75): i 1.75, j 0 -> (2, 0), w 20: 63.75"},
                  {2, 6, Grey(159), "world (0.75, 2.75): i 1.75, j 1 -> (2, 1), w 50: 159.4"},
                  {1, 5, Grey(128), "world (0.25, 2.25): i 1.25, j 1 -> (1, 1), w 40: 127.5"},
                  {5, 0, Grey(0), "world (2.25, -0.25): j -1.25 lies outside"}});
  }

  // The grey range has to come from the finite values alone, here 1 to 3. With infinity in it the
  // range would be infinite and 3 could not reach 255. A constant image has a range of width zero,
  // by which no value can be divided, and is expected black.
  TEST(SliceCompositor, GreyOfConstantAndNonFiniteValues)
  {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[4] = {nan, 1.0f, 3.0f, inf};
    // The element order is the pixel order: NaN, bottom, top, infinity from left to right.
    auto floats = MakeImage<float>({4, 1, 1}, [&](unsigned int x, unsigned int, unsigned int) { return values[x]; });
    auto constant = MakeImage<short>({4, 1, 1}, [](unsigned int, unsigned int, unsigned int) { return short(7); });
    struct Case
    {
      vexo::Image::Pointer image;
      std::vector<Expected> expected;
    } cases[] = {
      {floats,
       {{0, 0, Grey(0), "NaN"}, {1, 0, Grey(0), "bottom of the finite range"}, {2, 0, Grey(255), "top"}, {3, 0, Grey(255), "infinity"}}},
      {constant, {{0, 0, Grey(0), "a constant image"}, {3, 0, Grey(0), "a constant image"}}},
    };
    for (const Case &c : cases)
    {
      auto storage = vexo::StandaloneDataStorage::New();
      storage->Add(MakeNode(c.image));
      // 4 x 1 pixels for 4 x 1 voxels: one pixel a voxel.
      ExpectPixels(Compose(*storage, *c.image->GetGeometry(), 0, 4, 1), c.expected);
    }
  }

  // Each round pairs a drawable image with one that has to be refused, and expects an exception
  // and an untouched picture. The checks must therefore run over the whole storage before the
  // first pixel is written.
  TEST(SliceCompositor, RefusesImagesItCannotDrawBeforeDrawing)
  {
    auto fourD = vexo::Image::New();
    // Shared by the three layouts; the two 3-D images are given a dimension of 3 and use the
    // leading sizes.
    const unsigned int sizes[4] = {2, 2, 2, 2};
    fourD->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 4, sizes);
    auto rgb = vexo::Image::New();
    rgb->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 3, sizes);
    auto longs = vexo::Image::New();
    longs->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 1), 3, sizes);
    const struct
    {
      vexo::Image::Pointer image;
      const char *message;
    } cases[] = {
      {fourD, "the image \"bad\" has 4 dimensions; only 2-D and 3-D images can be drawn"},
      {rgb, "the image \"bad\" has the pixel type rgb (unsigned_char) x3; only scalar images of"},
      {longs, "the image \"bad\" has the pixel type scalar (long); only scalar images of"},
    };
    for (const auto &c : cases)
    {
      auto image = RampImage();
      auto storage = vexo::StandaloneDataStorage::New();
      storage->Add(MakeNode(image));
      storage->Add(MakeNode(c.image, "bad"));
      Picture picture(8, 8);
      // 7 is a grey that the drawing would not leave at the pixel checked below: (2, 2) shows
      // voxel (1, 1) of the ramp, v 30, grey 77. Zero would be a poor marker, because black is
      // also the background.
      std::fill(picture.bytes.begin(), picture.bytes.end(), 7);
      vexo::SliceCompositor compositor;
      try
      {
        compositor.Compose(*storage->GetAll(), *image->GetGeometry(), 0, 8, 8, picture.bytes.data());
        ADD_FAILURE() << "no error for " << c.message;
      }
      catch (const vexo::Exception &error)
      {
        // rfind with position 0 finds the text at the very start or not at all, so this is a test
        // for a prefix. Two of the messages stop before the list of supported types, which can
        // grow without breaking the test.
        EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
      }
      EXPECT_EQ(picture.At(2, 2), Grey(7)) << "the picture was drawn into";
    }
  }

  // One compositor draws the same image twice with a change of a voxel in between. If it went on
  // using the range of the first drawing, v 10 would still come out as grey 26.
  TEST(SliceCompositor, TakesTheGreyRangeAgainAfterTheVoxelsChange)
  {
    auto image = RampImage();
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(MakeNode(image));
    vexo::SliceCompositor compositor;
    Picture picture(8, 8);
    compositor.Compose(*storage->GetAll(), *image->GetGeometry(), 0, 8, 8, picture.bytes.data());
    EXPECT_EQ(picture.At(2, 0), Grey(26));
    {
      // Voxel (3, 3, 2) was 100; at 200 the range doubles and v 10 becomes 12.75.
      vexo::ImageWriteAccessor write(image);
      // Element 47 is (2 * 4 + 3) * 4 + 3. The accessor lives in its own block, so the write
      // access has ended before the image is drawn again.
      static_cast<short *>(write.GetData())[47] = 200;
    }
    compositor.Compose(*storage->GetAll(), *image->GetGeometry(), 0, 8, 8, picture.bytes.data());
    EXPECT_EQ(picture.At(2, 0), Grey(13));
  }

  // Position p shows slice 3 - 1 - p, so position 0 gives slice 2, whose first voxel holds 10 and
  // has grey 26. The positions outside 0 to 2 check that the clamped position also reaches the
  // picture.
  TEST(BaseRenderer, CapturesTheSliceTheNavigationShowsAsAnRgbImage)
  {
    auto image = RampImage();
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(MakeNode(image));
    auto manager = vexo::RenderingManager::New();
    auto renderer = vexo::BaseRenderer::New();
    renderer->SetDataStorage(storage);
    // One pixel for each voxel of the 4 x 4 slice. Capture(3) multiplies both sides by three,
    // which gives the 12 x 12 picture checked below.
    renderer->Resize(4, 4);
    manager->AddRenderer(renderer);
    // The renderer has to be registered before this call, which sets up the navigation of the
    // registered renderers. The steps asserted below come from it.
    ASSERT_TRUE(manager->InitializeViews(image->GetTimeGeometry()));
    vexo::Stepper *stepper = renderer->GetSliceNavigationController()->GetSlice();
    ASSERT_EQ(stepper->GetSteps(), 3u);

    const struct
    {
      std::int64_t position;
      int topLeft;
      const char *why;
    } cases[] = {
      {0, 26, "position 0 shows the last slice: voxel (0, 0, 2), v 10"},
      {2, 0, "position 2 shows slice 0: v 0"},
      {-5, 26, "clamped to position 0"},
      {99, 0, "clamped to position 2"},
    };
    for (const auto &c : cases)
    {
      stepper->SetPos(c.position);
      const vexo::Image::Pointer picture = renderer->Capture(3);
      ASSERT_EQ(picture->GetDimension(), 2u);
      EXPECT_EQ(picture->GetDimension(0), 12u);
      EXPECT_EQ(picture->GetDimension(1), 12u);
      EXPECT_EQ(picture->GetPixelType(), vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3));
      vexo::ImageReadAccessor read(picture);
      const auto *bytes = static_cast<const unsigned char *>(read.GetData());
      // 3 pixels a voxel: pixel (2, 2) shows voxel (0, 0).
      EXPECT_EQ(bytes[3 * (2 * 12 + 2)], c.topLeft) << c.why;
    }

    // A view without width has no pixels to capture, and an exception is expected rather than an
    // empty image.
    renderer->Resize(0, 4);
    EXPECT_THROW(renderer->Capture(3), vexo::Exception);
  }
} // namespace
