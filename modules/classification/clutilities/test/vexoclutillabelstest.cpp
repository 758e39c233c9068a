// vexo::CLUtil: voxel counting, label merging, extraction and insertion.

#include "vexoclutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "clutiltesthelpers.h"
#include "quolog.h"
#include "vexoexception.h"

namespace
{
  using clutiltest::MakeImage;
  using clutiltest::Values;
  using vexo::CLUtil;
  using vexo::Image;
  using Counts = std::map<unsigned int, unsigned int>;

  // As a voxel this is neither above zero nor equal to zero: CountVoxel's above-zero count skips
  // it, label 0 does not match it, and InsertLabel still selects it as a non-zero mask value.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // 4294967295 plays two parts: the key a voxel of -1 gets when read as unsigned, and the highest
  // value a counter can reach before CountVoxel has to fail.
  const unsigned int Largest = std::numeric_limits<unsigned int>::max();
} // namespace

// Covers the three overloads of CountVoxel: voxels above zero, a table with one entry per value,
// and voxels equal to one label. They add to what the caller passes in, so a caller who wants a
// plain count must start from 0.
TEST(CLUtilCountVoxel, CountsAreAddedToTheCaller)
{
  // Ten ones and five twos among zeros, counted into 7: 22; the same call again adds 15 more.
  std::vector<double> values(40, 0.0);
  std::fill(values.begin(), values.begin() + 10, 1.0);
  std::fill(values.begin() + 10, values.begin() + 15, 2.0);
  const Image::Pointer mask = MakeImage<unsigned char, 3>({4, 5, 2}, values);
  unsigned int count = 7;
  CLUtil::CountVoxel(mask, count);
  EXPECT_EQ(22u, count);
  CLUtil::CountVoxel(mask, count);
  EXPECT_EQ(37u, count);

  // The mask has 40 - 15 = 25 zeros, so key 0 goes from 5 to 30. Keys 1 and 2 are inserted with 10
  // and 5, and key 9, which no voxel has, keeps its 1.
  Counts counts{{0u, 5u}, {9u, 1u}};
  CLUtil::CountVoxel(mask, counts);
  EXPECT_EQ((Counts{{0u, 30u}, {1u, 10u}, {2u, 5u}, {9u, 1u}}), counts);

  unsigned int twos = 1;
  CLUtil::CountVoxel(mask, 2u, twos);
  EXPECT_EQ(6u, twos);
}

TEST(CLUtilCountVoxel, TestsAndKeysFollowThePixelType)
{
  struct Case
  {
    const char *what;
    Image::Pointer image;
    // Voxels strictly greater than zero, compared in the pixel type. In the float case 2.9 and 0.5
    // count, although 0.5 has the key 0, while -0.5, -1.5, -0.0 and NaN do not.
    unsigned int above;
    Counts keys;
  };
  // Signed types sign-extend before the key is taken, so the int -2 becomes 4294967294, which is
  // Largest - 1. Unsigned short 65535 stays 65535. In the double case 4294967298 is 2^32 + 2 and
  // keeps only the 2, while 1e30 lies outside the 64-bit range and ends at key 0 beside -0.0.
  const Case cases[] = {
    // -1 sign-extended and read unsigned sorts after every non-negative key.
    {"char", MakeImage<char, 2>({4, 1}, {-1, 0, 1, 2}), 2, {{0u, 1u}, {1u, 1u}, {2u, 1u}, {Largest, 1u}}},
    {"short", MakeImage<short, 3>({2, 2, 1}, {-1, 0, 1, 2}), 2, {{0u, 1u}, {1u, 1u}, {2u, 1u}, {Largest, 1u}}},
    {"int", MakeImage<int, 2>({2, 1}, {-2, 70000}), 1, {{70000u, 1u}, {Largest - 1, 1u}}},
    {"unsigned short", MakeImage<unsigned short, 2>({2, 1}, {65535, 0}), 1, {{0u, 1u}, {65535u, 1u}}},
    // Floating values truncate toward zero to 64 bits, whose low 32 bits are the key; NaN gives 0.
    {"float", MakeImage<float, 3>({6, 1, 1}, {2.9, -0.5, NaN, -1.5, 0.5, -0.0}), 2,
     {{0u, 4u}, {2u, 1u}, {Largest, 1u}}},
    {"double", MakeImage<double, 2>({3, 1}, {4294967298.0, 1e30, -0.0}), 2, {{0u, 2u}, {2u, 1u}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    unsigned int above = 0;
    CLUtil::CountVoxel(c.image, above);
    EXPECT_EQ(c.above, above);
    Counts keys;
    CLUtil::CountVoxel(c.image, keys);
    EXPECT_EQ(c.keys, keys);
  }
}

// The label is cast to the pixel type before the comparison, so a label the type cannot hold is
// not rejected: it matches whatever value it converts to. 65537 - 65536 = 1 in short, for example,
// finds the voxel holding 1.
TEST(CLUtilCountVoxel, TheLabelIsConvertedToThePixelType)
{
  struct Case
  {
    const char *what;
    Image::Pointer image;
    unsigned int label;
    unsigned int expected;
  };
  const Case cases[] = {
    {"256 is 0 in unsigned char", MakeImage<unsigned char, 2>({3, 1}, {0, 0, 1}), 256u, 2u},
    {"255 is -1 in char", MakeImage<char, 3>({3, 1, 1}, {-1, 1, -1}), 255u, 2u},
    {"65537 is 1 in short", MakeImage<short, 2>({2, 1}, {1, 0}), 65537u, 1u},
    {"2^31 is the most negative int", MakeImage<int, 2>({2, 1}, {-2147483648.0, 0}), 2147483648u, 1u},
    // 2^24 + 1 has no float: the nearest float is 2^24.
    {"2^24 + 1 is 2^24 in float", MakeImage<float, 2>({2, 1}, {16777216.0, 16777218.0}), 16777217u, 1u},
    {"0 matches -0.0 but not NaN", MakeImage<double, 2>({3, 1}, {-0.0, NaN, 0.0}), 0u, 2u},
  };
  for (const Case &c : cases)
  {
    // Starts at 0 for each case because CountVoxel adds to it; a counter shared by the cases would
    // carry earlier results along.
    unsigned int count = 0;
    CLUtil::CountVoxel(c.image, c.label, count);
    EXPECT_EQ(c.expected, count) << c.what;
  }
}

// On overflow the call throws and the caller's counters stay as they were, so a caller that
// catches the error can go on using them.
TEST(CLUtilCountVoxel, ACountBeyond32BitsFailsLeavingTheCounters)
{
  const Image::Pointer ones = MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<double>(8, 1.0));
  const std::string message = std::string("vexo::CLUtil::CountVoxel") + CLUtil::CountOverflowText;

  // Eight ones on top of Largest - 7 make 2^32, one more than fits. Starting from Largest - 8, as
  // further down, the same eight voxels end exactly at Largest and succeed.
  unsigned int count = Largest - 7;
  EXPECT_EQ(message, clutiltest::ErrorOf([&] { CLUtil::CountVoxel(ones, count); }));
  EXPECT_EQ(Largest - 7, count);
  EXPECT_EQ(message, clutiltest::ErrorOf([&] { CLUtil::CountVoxel(ones, 1u, count); }));
  EXPECT_EQ(Largest - 7, count);
  count = Largest - 8; // exactly fits
  CLUtil::CountVoxel(ones, count);
  EXPECT_EQ(Largest, count);

  // Another key that fits is not added either.
  const Image::Pointer mixed = MakeImage<unsigned char, 3>({2, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 2});
  // Key 1 would fit with 5 + 4 = 9, but key 2 would reach Largest + 1. The table is updated for
  // all keys or for none, so key 1 must still be 5 after the failure.
  Counts counts{{1u, 5u}, {2u, Largest - 3}};
  EXPECT_EQ(message, clutiltest::ErrorOf([&] { CLUtil::CountVoxel(mixed, counts); }));
  EXPECT_EQ((Counts{{1u, 5u}, {2u, Largest - 3}}), counts);
}

// MergeLabels writes into the image the handle points to, and every other holder of that image
// sees the new labels. Voxels whose key is not in the table keep their value.
TEST(CLUtilMergeLabels, RelabelsTheCallersImageOnce)
{
  struct Case
  {
    const char *what;
    std::function<Image::Pointer()> make;
    Counts table;
    // A Values instantiation that fits the case's pixel type and dimension. Image::Pointer does
    // not carry them in its static type, so each case has to name the matching reader.
    std::function<std::vector<double>(const Image::Pointer &)> read;
    std::vector<double> expected;
  };
  // The inner lambda copies v. It runs later, when c.make() is called, and by then the outer
  // lambda's parameter is gone, so capturing by reference would dangle.
  const auto uchar = [](std::vector<double> v) { return [v] { return MakeImage<unsigned char, 2>({4, 1}, v); }; };
  // In the swap case, applying the table entry by entry would turn 1 into 2 and then both twos
  // into 1, giving 0, 1, 1, 3. One lookup per voxel gives 0, 2, 1, 3. The new label is cast to the
  // pixel type: 70000 - 65536 = 4464 in short.
  const Case cases[] = {
    {"swap", uchar({0, 1, 2, 3}), {{1u, 2u}, {2u, 1u}}, Values<unsigned char, 2>, {0, 2, 1, 3}},
    {"each voxel is looked up once", uchar({0, 1, 2, 3}), {{1u, 2u}, {2u, 3u}}, Values<unsigned char, 2>, {0, 2, 3, 3}},
    {"empty table", uchar({0, 1, 2, 3}), {}, Values<unsigned char, 2>, {0, 1, 2, 3}},
    {"256 is 0 in unsigned char", uchar({0, 1, 2, 3}), {{1u, 256u}}, Values<unsigned char, 2>, {0, 0, 2, 3}},
    {"70000 is 4464 in short", [] { return MakeImage<short, 3>({2, 1, 1}, {5, -5}); }, {{5u, 70000u}},
     Values<short, 3>, {4464, -5}},
    {"char -1 has the key 4294967295", [] { return MakeImage<char, 2>({2, 1}, {-1, 1}); }, {{Largest, 7u}},
     Values<char, 2>, {7, 1}},
    // 2.7 has the key 2 and -0.5 the key 0.
    {"float keys truncate", [] { return MakeImage<float, 3>({3, 1, 1}, {2.7, -0.5, 1.0}); }, {{2u, 9u}, {0u, 4u}},
     Values<float, 3>, {9, 4, 1}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer image = c.make();
    // A second handle on the same image. Reading the result through it shows that the voxels were
    // changed in place and not in a copy put into the caller's handle.
    const Image::Pointer otherHolder = image;
    CLUtil::MergeLabels(image, c.table);
    EXPECT_EQ(otherHolder, image);
    EXPECT_EQ(c.expected, c.read(otherHolder));
  }
}

// GrabLabel writes 1 where a voxel equals the label in the pixel type and 0 elsewhere. The result
// is unsigned short whatever the input type, so callers must not read it back with the input's
// type.
TEST(CLUtilGrabLabel, GivesAnUnsignedShortMaskOnTheInputsGrid)
{
  struct Case
  {
    const char *what;
    Image::Pointer image;
    unsigned int label;
    std::vector<double> expected;
  };
  Case cases[] = {
    {"256 selects the zeros of unsigned char", MakeImage<unsigned char, 3>({2, 2, 1}, {0, 1, 0, 255}, clutiltest::UnusualGrid), 256u,
     {1, 0, 1, 0}},
    {"float compares exactly", MakeImage<float, 3>({2, 2, 1}, {3.0, 3.5, 2.9, NaN}, clutiltest::UnusualGrid), 3u, {1, 0, 0, 0}},
    {"int", MakeImage<int, 3>({2, 2, 1}, {-1, 7, 7, 0}, clutiltest::UnusualGrid), 7u, {0, 1, 1, 0}},
  };
  for (Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer empty;
    CLUtil::GrabLabel(c.image, empty, c.label);
    // Fatal on failure, because the next check reads the voxels as unsigned short and means
    // nothing for another pixel type.
    ASSERT_TRUE(clutiltest::HasPixelType<unsigned short>(empty));
    EXPECT_EQ(c.expected, (Values<unsigned short, 3>(empty)));
    EXPECT_EQ(clutiltest::GridOf(c.image), clutiltest::GridOf(empty));
  }

  // A handle that holds an image, here the input itself, keeps its object, now holding the mask.
  Image::Pointer image = MakeImage<double, 3>({2, 1, 1}, {4, 5});
  const Image::Pointer object = image;
  // Input and output are one handle. The object survives but its pixel type goes from double to
  // unsigned short, so the original values 4 and 5 are lost to every holder of it.
  CLUtil::GrabLabel(image, image, 5u);
  EXPECT_EQ(object, image);
  EXPECT_EQ((std::vector<double>{0, 1}), (Values<unsigned short, 3>(object)));
}

// With a null label image, InsertLabel creates one on the mask's grid, filled with 0 and then with
// the label wherever the mask is not zero. Its type is the mask's, which limits the labels it can
// hold: 200 becomes 200 - 256 = -56 in char.
TEST(CLUtilInsertLabel, AnEmptyHandleReceivesANewImageOfTheMasksType)
{
  struct Case
  {
    const char *what;
    Image::Pointer mask;
    unsigned int label;
    std::function<std::vector<double>(const Image::Pointer &)> read;
    std::vector<double> expected;
  };
  Case cases[] = {
    // 300 modulo 256 = 44; negative and NaN mask voxels select.
    {"unsigned char", MakeImage<unsigned char, 3>({2, 2, 1}, {0, 1, 2, 0}, clutiltest::UnusualGrid), 300u,
     Values<unsigned char, 3>, {0, 44, 44, 0}},
    {"char", MakeImage<char, 2>({3, 1}, {-1, 0, 1}, clutiltest::UnusualGrid), 200u, Values<char, 2>, {-56, 0, -56}},
    {"short", MakeImage<short, 2>({2, 1}, {0, 3}, clutiltest::UnusualGrid), 70000u, Values<short, 2>, {0, 4464}},
    {"float", MakeImage<float, 3>({3, 1, 1}, {NaN, 0, -0.5}, clutiltest::UnusualGrid), 16777217u, Values<float, 3>,
     {16777216, 0, 16777216}},
  };
  for (Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer labelImage;
    // Must be alive before the call, since it collects what is logged while it exists. Creating a
    // new image logs exactly one message.
    quolog::ScopedCapture log;
    CLUtil::InsertLabel(c.mask, labelImage, c.label);
    EXPECT_EQ(c.expected, c.read(labelImage));
    EXPECT_EQ(clutiltest::GridOf(c.mask), clutiltest::GridOf(labelImage));
    // Fatal on failure, so that Messages()[0] is not read from an empty list.
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ(CLUtil::InitializeNewImageText, log.Messages()[0].text);
    EXPECT_EQ(CLUtil::InsertLabelLogFile, log.Messages()[0].file);
    EXPECT_EQ(CLUtil::InsertLabelLogLine, log.Messages()[0].line);
    EXPECT_EQ(CLUtil::InsertLabelLogFunction, log.Messages()[0].function);
  }
}

TEST(CLUtilInsertLabel, AGivenLabelImageKeepsItsTypeValuesAndGrid)
{
  // Labels above 255 survive a char mask: the label image is not converted to the mask's type.
  Image::Pointer mask = MakeImage<char, 3>({2, 2, 1}, {0, -3, 0, 1});
  Image::Pointer labelImage = MakeImage<unsigned short, 3>({2, 2, 1}, {300, 300, 1000, 5}, clutiltest::UnusualGrid);
  const Image::Pointer object = labelImage;
  const std::vector<double> grid = clutiltest::GridOf(labelImage);
  {
    // The block limits the capture to this one call. No image is created here, so the message
    // about a new image must not appear.
    quolog::ScopedCapture log;
    CLUtil::InsertLabel(mask, labelImage, 70001u); // 70001 modulo 65536 = 4465
    EXPECT_TRUE(log.Messages().empty());
  }
  EXPECT_EQ(object, labelImage);
  // The mask is non-zero at voxels 1 and 3 only. These take 4465, and the 300 and 1000 at voxels 0
  // and 2 stay.
  EXPECT_EQ((std::vector<double>{300, 4465, 1000, 4465}), (Values<unsigned short, 3>(labelImage)));
  EXPECT_EQ(grid, clutiltest::GridOf(labelImage));

  // Label 0 clears; a float label image takes the nearest float of the label.
  Image::Pointer floats = MakeImage<float, 3>({2, 2, 1}, {1.5, 2.5, 3.5, 4.5});
  CLUtil::InsertLabel(mask, floats, 0u);
  EXPECT_EQ((std::vector<double>{1.5, 0, 3.5, 0}), (Values<float, 3>(floats)));

  // The mask as its own label image.
  Image::Pointer self = MakeImage<int, 2>({3, 1}, {0, 4, -2});
  CLUtil::InsertLabel(self, self, 9u);
  EXPECT_EQ((std::vector<double>{0, 9, 9}), (Values<int, 2>(self)));
}

TEST(CLUtilInsertLabel, ALabelImageOfAnotherSizeFailsBeforeAnythingIsWritten)
{
  Image::Pointer mask = MakeImage<unsigned char, 3>({2, 2, 1}, {1, 1, 1, 1});
  struct Case
  {
    Image::Pointer labelImage;
    std::string sizes;
  };
  // Both label images hold four voxels like the mask, so comparing voxel counts would accept them.
  // The extents and the number of dimensions have to agree as well.
  const Case cases[] = {
    {MakeImage<unsigned char, 3>({2, 1, 2}, {7, 7, 7, 7}), "2x1x2, image size 2x2x1"},
    {MakeImage<unsigned char, 2>({2, 2}, {7, 7, 7, 7}), "2x2, image size 2x2x1"},
  };
  for (const Case &c : cases)
  {
    // A copy of the handle, not of the image. InsertLabel can replace the handle it is given, and
    // comparing with c.labelImage afterwards shows that it did not.
    Image::Pointer labelImage = c.labelImage;
    const std::vector<double> before = clutiltest::GridOf(labelImage);
    EXPECT_EQ(std::string("vexo::CLUtil::InsertLabel") + CLUtil::SizeMismatchText + c.sizes,
              clutiltest::ErrorOf([&] { CLUtil::InsertLabel(mask, labelImage, 2u); }));
    EXPECT_EQ(c.labelImage, labelImage);
    EXPECT_EQ(before, clutiltest::GridOf(labelImage));
  }
  EXPECT_EQ((std::vector<double>{7, 7, 7, 7}), (Values<unsigned char, 3>(cases[0].labelImage)));
}
