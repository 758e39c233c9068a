// The frame every vexo::CLUtil operation shares: dispatch errors and empty handles leave every
// argument as it was.

#include "vexoclutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "clutiltesthelpers.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"

namespace
{
  using clutiltest::MakeImage;
  using vexo::CLUtil;
  using vexo::Image;

  /** The arguments after the first image, holding values that show any change. */
  struct Arguments
  {
    // The order of the members matters: outBefore and imagesBefore are initialised from out and
    // images, so they have to be declared after them.
    unsigned int count = 7;
    std::map<unsigned int, unsigned int> counts{{9u, 1u}};
    Image::Pointer out = MakeImage<short, 3>({1, 1, 1}, {5});
    // Copies the handle, not the image. Comparing the handles shows whether an operation put
    // another image into out; writing into the same image shows only in its voxel, which is 5.
    Image::Pointer outBefore = out;
    // Two values are given for eight voxels; ExpectUntouched counts on the other six being 0.
    Image::Pointer second = MakeImage<unsigned char, 3>({2, 2, 2}, {1, 1});
    std::vector<Image::Pointer> images{MakeImage<short, 3>({1, 1, 1}, {5})};
    std::vector<Image::Pointer> imagesBefore = images;

    // EXPECT rather than ASSERT, so one run reports every argument that changed. The images list
    // is compared by handle and length, out and second by voxel values.
    void ExpectUntouched() const
    {
      EXPECT_EQ(7u, count);
      EXPECT_EQ((std::map<unsigned int, unsigned int>{{9u, 1u}}), counts);
      EXPECT_EQ(outBefore, out);
      EXPECT_EQ(std::vector<double>{5}, (clutiltest::Values<short, 3>(out)));
      EXPECT_EQ(imagesBefore, images);
      EXPECT_EQ((std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0}), (clutiltest::Values<unsigned char, 3>(second)));
    }
  };

  // The name goes into the trace and into the expected text "vexo::CLUtil::" + name, so it must be
  // spelled exactly like the operation. Overloads such as the three of CountVoxel share one name.
  struct Operation
  {
    const char *name;
    // Selects the expected dimension list, "(3)" or "(2)(3)", and whether a 2-D image is tried as
    // a further unsupported case.
    bool threeDimensionalOnly;
    // Takes the first handle by reference, so the tests can see whether an operation exchanged it.
    std::function<void(Image::Pointer &, Arguments &)> call;
  };

  // Each lambda fixes the scalar parameters and takes the outputs from Arguments, which gives
  // operations of different signatures one form to loop over. An operation without a row here is
  // not covered by the two loops below.
  const Operation Operations[] = {
    {"CountVoxel", false, [](Image::Pointer &i, Arguments &a) { CLUtil::CountVoxel(i, a.count); }},
    {"CountVoxel", false, [](Image::Pointer &i, Arguments &a) { CLUtil::CountVoxel(i, a.counts); }},
    {"CountVoxel", false, [](Image::Pointer &i, Arguments &a) { CLUtil::CountVoxel(i, 0u, a.count); }},
    {"MergeLabels", false, [](Image::Pointer &i, Arguments &) { CLUtil::MergeLabels(i, {{0u, 3u}}); }},
    {"GrabLabel", true, [](Image::Pointer &i, Arguments &a) { CLUtil::GrabLabel(i, a.out, 0); }},
    {"InsertLabel", false, [](Image::Pointer &i, Arguments &a) { CLUtil::InsertLabel(i, a.out, 2); }},
    {"ConnectedComponentsImage", true,
     [](Image::Pointer &i, Arguments &a) { CLUtil::ConnectedComponentsImage(i, a.second, a.out, a.count); }},
    {"LogicalAndImages", true, [](Image::Pointer &i, Arguments &a) { CLUtil::LogicalAndImages(i, a.second, a.out); }},
    {"CreateCheckerboardMask", true, [](Image::Pointer &i, Arguments &a) { CLUtil::CreateCheckerboardMask(i, a.out); }},
    {"InterpolateCheckerboardPrediction", true,
     [](Image::Pointer &i, Arguments &a) { CLUtil::InterpolateCheckerboardPrediction(i, a.second, a.out); }},
    {"ProbabilityMap", true, [](Image::Pointer &i, Arguments &a) { CLUtil::ProbabilityMap(i, 0.0, 1.0, a.out); }},
    {"ClosingBinary", true, [](Image::Pointer &i, Arguments &a) { CLUtil::ClosingBinary(i, a.out, 1, CLUtil::PlaneXY); }},
    {"DilateBinary", true, [](Image::Pointer &i, Arguments &a) { CLUtil::DilateBinary(i, a.out, 1, CLUtil::PlaneXY); }},
    {"ErodeBinary", true, [](Image::Pointer &i, Arguments &a) { CLUtil::ErodeBinary(i, a.out, 1, CLUtil::PlaneXY); }},
    {"DilateGrayscale", true, [](Image::Pointer &i, Arguments &a) { CLUtil::DilateGrayscale(i, 1, CLUtil::PlaneXY, a.out); }},
    {"ErodeGrayscale", true, [](Image::Pointer &i, Arguments &a) { CLUtil::ErodeGrayscale(i, 1, CLUtil::PlaneXY, a.out); }},
    {"FillHoleGrayscale", true, [](Image::Pointer &i, Arguments &a) { CLUtil::FillHoleGrayscale(i, a.out); }},
    {"GaussianFilter", true, [](Image::Pointer &i, Arguments &a) { CLUtil::GaussianFilter(i, a.out, 1.0); }},
    {"DifferenceOfGaussianFilter", true,
     [](Image::Pointer &i, Arguments &a) { CLUtil::DifferenceOfGaussianFilter(i, a.out, 1.0, 2.0); }},
    {"LaplacianOfGaussianFilter", false, [](Image::Pointer &i, Arguments &a) { CLUtil::LaplacianOfGaussianFilter(i, a.out, 1.0); }},
    {"HessianOfGaussianFilter", false, [](Image::Pointer &i, Arguments &a) { CLUtil::HessianOfGaussianFilter(i, a.images, 1.0); }},
    {"LocalHistogram", false, [](Image::Pointer &i, Arguments &a) { CLUtil::LocalHistogram(i, a.images, 3, 1); }},
  };

  /** An image of a pixel type outside the eight, voxels 0. */
  Image::Pointer LongImage()
  {
    // Three dimensions are accepted by both kinds of operation, so only the pixel type can be the
    // reason for the refusal.
    auto image = Image::New();
    const unsigned int size[3] = {2, 2, 2};
    image->InitializeLayout(vexo::ScalarPixelTypeOf<long>(), 3, size);
    return image;
  }

  // Compared character by character: the uneven blanks, as in "( unsigned int)" beside "(double)",
  // are part of the expected text.
  const std::string UnsupportedLong =
    "Pixel type scalar (long) is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)";
} // namespace

TEST(CLUtil, UnsupportedImagesFailInTheDispatchLeavingEveryArgument)
{
  for (const Operation &operation : Operations)
  {
    SCOPED_TRACE(operation.name);
    const std::string dimensions = operation.threeDimensionalOnly ? "(3)" : "(2)(3)";
    struct Case
    {
      Image::Pointer image;
      std::string message;
    };
    // float is in the list of supported types, so the 4-D image can be refused for its dimension
    // alone.
    std::vector<Case> cases{{MakeImage<float, 4>({2, 2, 2, 2}), "Dimension 4 is not in " + dimensions},
                            {LongImage(), UnsupportedLong}};
    // Operations that also take 2-D images would accept this one, so it is a failing case only for
    // the others.
    if (operation.threeDimensionalOnly)
      cases.push_back({MakeImage<float, 2>({2, 2}), "Dimension 2 is not in (3)"});
    // A copy, because the call receives c.image as a reference it could reassign.
    for (Case c : cases)
    {
      // Made anew for each case, so a change made by one call cannot show up under the next.
      Arguments arguments;
      const Image::Pointer before = c.image;
      try
      {
        operation.call(c.image, arguments);
        // ADD_FAILURE does not leave the test, so the checks after the try block and the remaining
        // operations still run.
        ADD_FAILURE() << "no exception for " << c.message;
      }
      catch (const vexo::AccessByItkException &error)
      {
        EXPECT_EQ(c.message, error.what());
      }
      arguments.ExpectUntouched();
      EXPECT_EQ(before, c.image);
    }
  }
}

TEST(CLUtil, EmptyFirstHandleIsAnErrorNamingTheOperation)
{
  for (const Operation &operation : Operations)
  {
    SCOPED_TRACE(operation.name);
    Arguments arguments;
    // A default-constructed handle is null.
    Image::Pointer empty;
    try
    {
      operation.call(empty, arguments);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_EQ(std::string("vexo::CLUtil::") + operation.name + CLUtil::NoImageText, error.what());
    }
    arguments.ExpectUntouched();
    // A failing operation must not leave a newly made image in the caller's empty handle either.
    EXPECT_TRUE(empty.IsNull());
  }
}

TEST(CLUtil, AnUnsupportedImageKeepsItsVoxels)
{
  // MergeLabels changes its image in place, but not before the dispatch has matched.
  Image::Pointer image = MakeImage<float, 4>({2, 1, 1, 1}, {0, 1});
  // The mapping names both values present, 0 and 1, so a write before the dispatch would show as 5
  // and 6.
  EXPECT_THROW(CLUtil::MergeLabels(image, {{0u, 5u}, {1u, 6u}}), vexo::AccessByItkException);
  EXPECT_EQ((std::vector<double>{0, 1}), (clutiltest::Values<float, 4>(image)));
}
