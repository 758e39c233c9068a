/*
 * Checks how a FieldRepresentationDescriptor, which holds the extent, origin, spacing and
 * direction of a grid, is written to and read from structured data, and how it becomes an image
 * region. The reading tests parse XML text and compare the exception as well as the state the
 * descriptor is left in. The region tests mostly use the setters, which accept values that reading
 * refuses; getRepresentedLocalImageRegion then has to reject them. The last test takes a
 * descriptor from an ITK image.
 */
#include "orvcoretesthelpers.h"
#include "orvfieldrepresentationdescriptor.h"

#include <gtest/gtest.h>

#include <sstream>

using orv::core::FieldRepresentationDescriptor;
using orv::core::continuous::VolumeSize;

namespace
{
  using Descriptor2D = FieldRepresentationDescriptor<2>;
  using Descriptor3D = FieldRepresentationDescriptor<3>;

  /** A 2-D descriptor element; each part may be left out or replaced. */
  std::string DescriptorXml(const std::string &size = "<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                            const std::string &origin = "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                            const std::string &spacing = "<Spacing><Value Row='0'>0.5</Value><Value Row='1'>2</Value></Spacing>",
                            const std::string &direction = "<Direction><Value Row='0' Column='0'>0</Value><Value Row='0' Column='1'>-1</Value>"
                                                           "<Value Row='1' Column='0'>1</Value><Value Row='1' Column='1'>0</Value></Direction>")
  {
    // Dimensions says 3 although the parts describe two axes; a 2-D descriptor reads it all the
    // same. The arguments are positional, so a case that replaces Spacing must spell out Size and
    // Origin first. An empty string leaves its element out.
    return "<FieldRepresentationDescriptor Dimensions='3'>" + size + origin + spacing + direction + "</FieldRepresentationDescriptor>";
  }

  /** A descriptor with extent (1, 1), origin 0, spacing 1 and the identity direction. */
  Descriptor2D::Pointer UnitDescriptor()
  {
    // Origin and direction are not set here: they rely on the state of a new descriptor, which the
    // first test checks.
    auto descriptor = Descriptor2D::New();
    Descriptor2D::SizeType size;
    size.Fill(1.0);
    descriptor->setSize(size);
    descriptor->setSpacing(Descriptor2D::SpacingType(1.0));
    return descriptor;
  }

  // Follows the "Exception: class(address): " prefix in a thrown description, so the cases below
  // compare the end of the text.
  const std::string StreamError = "Error: cannot stream from structured data. Reason: ";
} // namespace

TEST(FieldRepresentationDescriptor, ANewDescriptorIsEmptyWithIdentityDirection)
{
  // Filled with a quarter turn as direction and nonzero values elsewhere, so that a CreateAnother
  // that copied its source would fail the checks below. It must give a fresh object, equal to what
  // New gives.
  auto filled = Descriptor2D::New();
  filled->streamFromStructuredData(orvtest::Xml(DescriptorXml()));
  for (const itk::LightObject::Pointer &object : {itk::LightObject::Pointer(Descriptor2D::New()), filled->CreateAnother()})
  {
    const auto *descriptor = dynamic_cast<const Descriptor2D *>(object.GetPointer());
    ASSERT_NE(nullptr, descriptor);
    EXPECT_EQ(Descriptor2D::SizeType(), descriptor->getSize());
    EXPECT_EQ(Descriptor2D::PointType(0.0), descriptor->getOrigin());
    EXPECT_EQ(Descriptor2D::SpacingType(0.0), descriptor->getSpacing());
    EXPECT_TRUE(descriptor->getDirection().GetVnlMatrix().is_identity());
  }
  EXPECT_STREQ("FieldRepresentationDescriptor", filled->GetNameOfClass());
}

TEST(FieldRepresentationDescriptor, A3DDescriptorSurvivesWritingAndReading)
{
  auto descriptor = Descriptor3D::New();
  Descriptor3D::SizeType size;
  // Has twelve significant digits, two more than the extent is written with, to show the loss in
  // the round trip.
  size[0] = 12.3456789012;
  size[1] = 1.0;
  size[2] = 300.0;
  descriptor->setSize(size);
  const double origin[3] = {-10.5, 0.25, 1e5};
  descriptor->setOrigin(Descriptor3D::PointType(origin));
  const double spacing[3] = {0.1, 0.5, 3.0};
  descriptor->setSpacing(Descriptor3D::SpacingType(spacing));
  Descriptor3D::DirectionType direction;
  direction.Fill(0.0);
  // This direction is not symmetric, so a reader or writer that swapped Row and Column would
  // return a different matrix.
  direction[0][1] = 1.0;
  direction[1][0] = -1.0;
  direction[2][2] = 1.0;
  descriptor->setDirection(direction);

  const orv::structuredData::Element::Pointer element = descriptor->streamToStructuredData();
  EXPECT_EQ("FieldRepresentationDescriptor", element->getTag());
  EXPECT_EQ("3", element->getAttribute("Dimensions"));
  ASSERT_EQ(4u, element->getSubElementsCount());
  // The order of writing is fixed here, although reading finds the parts by tag.
  const char *tags[4] = {"Size", "Origin", "Spacing", "Direction"};
  for (unsigned int i = 0; i < 4; ++i)
    EXPECT_EQ(tags[i], element->getSubElement(i)->getTag());
  // Sub-element 0 is Size and its sub-element 1 the second axis: ten significant digits of 1.
  EXPECT_EQ("1.000000000", element->getSubElement(0)->getSubElement(1)->getValue());

  auto back = Descriptor3D::New();
  back->streamFromStructuredData(element);
  for (unsigned int i = 0; i < 3; ++i)
  {
    // The first extent is written as 12.34567890, which is off by 1.2e-9; the tolerance relative
    // to its size is about 1.2e-8. Origin and spacing have few digits and must come back exactly.
    EXPECT_NEAR(size[i], back->getSize()[i], 1e-9 * size[i]);
    EXPECT_EQ(origin[i], back->getOrigin()[i]);
    EXPECT_EQ(spacing[i], back->getSpacing()[i]);
  }
  EXPECT_EQ(direction, back->getDirection());
}

TEST(FieldRepresentationDescriptor, SubElementsAreFoundByTagAndAxesByRow)
{
  auto descriptor = Descriptor2D::New();
  // Reverse order, axes of the extent given as Row 1 then Row 0, and a "Dimensions" of 3.
  descriptor->streamFromStructuredData(orvtest::Xml(
    "<D Dimensions='3'><Direction><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value>"
    "<Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></Direction>"
    "<Spacing><Value Row='0'>1</Value><Value Row='1'>2</Value></Spacing><Origin><Value Row='0'>5</Value><Value Row='1'>6</Value></Origin>"
    "<Size><Value Row='1'>8</Value><Value Row='0'>3</Value></Size></D>"));
  // Row 0 holds 3 although it stands second in the text, so the Row attribute decides, not the
  // position.
  EXPECT_EQ(3.0, descriptor->getSize()[0]);
  EXPECT_EQ(8.0, descriptor->getSize()[1]);
  EXPECT_EQ(6.0, descriptor->getOrigin()[1]);
  EXPECT_EQ(2.0, descriptor->getSpacing()[1]);
}

TEST(FieldRepresentationDescriptor, ElementsThatDescribeNoGridAreRefusedAndChangeNothing)
{
  // The second row is twice the first, so the determinant is 1*4 - 2*2 = 0.
  const std::string twoByTwo = "<Direction><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>2</Value>"
                               "<Value Row='1' Column='0'>2</Value><Value Row='1' Column='1'>4</Value></Direction>";
  struct Case
  {
    const char *name;
    std::string xml;
    std::string message;
  };
  // Each case spoils one part of an otherwise readable descriptor, and the expected message names
  // the part or the axis. The text "abc" converts to 0 and is therefore refused as a spacing that
  // is not positive, not as a bad number. The last three cases are refused while the extent is
  // converted, so their messages speak of VolumeSize: the number of rows must equal the dimension,
  // a row must be below it, and no row may occur twice.
  const Case cases[] = {
    {"no Size", DescriptorXml(""), StreamError + "sub element \"Size\" is missing."},
    {"no Origin", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>", ""),
     StreamError + "sub element \"Origin\" is missing."},
    {"no Spacing", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                 "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>", ""),
     StreamError + "sub element \"Spacing\" is missing."},
    {"no Direction", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                   "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                                   "<Spacing><Value Row='0'>0.5</Value><Value Row='1'>2</Value></Spacing>", ""),
     StreamError + "sub element \"Direction\" is missing."},
    {"spacing 0", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                                "<Spacing><Value Row='0'>0.5</Value><Value Row='1'>0</Value></Spacing>"),
     StreamError + "spacing of axis 1 is not positive: 0"},
    {"spacing abc", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                  "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                                  "<Spacing><Value Row='0'>abc</Value><Value Row='1'>2</Value></Spacing>"),
     StreamError + "spacing of axis 0 is not positive: 0"},
    {"negative spacing", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                       "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                                       "<Spacing><Value Row='0'>-0.5</Value><Value Row='1'>2</Value></Spacing>"),
     StreamError + "spacing of axis 0 is not positive: -0.5"},
    // An extent of 1.9 at spacing 2 holds no grid point.
    {"no grid point", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>1.9</Value></Size>"),
     StreamError + "axis 1 holds no grid point (size 1.9, spacing 2)."},
    {"singular direction", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value></Size>",
                                         "<Origin><Value Row='0'>1</Value><Value Row='1'>2</Value></Origin>",
                                         "<Spacing><Value Row='0'>0.5</Value><Value Row='1'>2</Value></Spacing>", twoByTwo),
     StreamError + "the direction is singular: 1 2\n2 4\n"},
    {"extent of three axes", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='1'>6</Value><Value Row='2'>6</Value></Size>"),
     "Error: convert structured data into VolumeSize. Reason: Wrong number of sub elements. Expected: 2; found: 3"},
    {"extent axis 2", DescriptorXml("<Size><Value Row='0'>4</Value><Value Row='2'>6</Value></Size>"),
     "Error: convert structured data into VolumeSize. Reason: index out of range. Row: \"2\"; expected an index below 2"},
    {"extent axis twice", DescriptorXml("<Size><Value Row='1'>4</Value><Value Row='1'>6</Value></Size>"),
     "Error: convert structured data into VolumeSize. Reason: axis named twice. Row: 1"},
  };
  for (const Case &c : cases)
  {
    // A new descriptor with known values per case, so that any change made before the refusal
    // shows up below.
    auto descriptor = UnitDescriptor();
    const orvtest::Thrown thrown = orvtest::ThrownBy([&] { descriptor->streamFromStructuredData(orvtest::Xml(c.xml)); });
    EXPECT_EQ("orv::ExceptionObject", thrown.className) << c.name;
    // The end is compared because the start holds an object's address, which differs between runs.
    EXPECT_TRUE(orvtest::EndsWith(thrown.description, c.message)) << c.name << ": " << thrown.description;
    EXPECT_TRUE(orvtest::StartsWith(thrown.description, "Exception: ")) << c.name;
    // Extent, origin and spacing must keep their old values. Since the defects lie in different
    // parts, this holds only if the reader checks the whole element before it stores anything.
    EXPECT_EQ(Descriptor2D::SizeType(1.0), descriptor->getSize()) << c.name;
    EXPECT_EQ(Descriptor2D::PointType(0.0), descriptor->getOrigin()) << c.name;
    EXPECT_EQ(Descriptor2D::SpacingType(1.0), descriptor->getSpacing()) << c.name;
  }
  // The object's own refusals name it.
  auto descriptor = UnitDescriptor();
  // The missing Size is found by the descriptor itself, so the prefix carries its class name and
  // address.
  EXPECT_TRUE(orvtest::StartsWith(orvtest::ThrownBy([&] { descriptor->streamFromStructuredData(orvtest::Xml(DescriptorXml(""))); }).description,
                                  orvtest::ThrowPrefix("FieldRepresentationDescriptor", descriptor.GetPointer())));
}

TEST(FieldRepresentationDescriptor, TheRegionCountsGridPointsAndLocatesTheOrigin)
{
  struct Case
  {
    const char *name;
    double size, spacing, originShift;
    itk::IndexValueType index;
    itk::SizeValueType count;
  };
  // The count is the extent over the spacing, rounded down: 10 / 0.3 = 33.3 gives 33. A quotient
  // just below a whole number counts as that number, or 4.3 / 0.1 would lose a point and give 42.
  // The index is the origin's distance from the image origin in steps, rounded to the nearest with
  // halves going up: 0.25 / 0.5 = 0.5 gives 1, while -0.25 / 0.5 = -0.5 gives 0. So -0.4 gives 0
  // and 2.4 gives 2.
  const Case cases[] = {
    {"own origin, 10 at 0.3", 10.0, 0.3, 0.0, 0, 33},
    {"a quotient of 42.99999999999999", 4.3, 0.1, 0.0, 0, 43},
    {"half a step beyond", 1.0, 0.5, 0.25, 1, 2},
    {"half a step before", 1.0, 0.5, -0.25, 0, 2},
    {"a third of a step before", 3.0, 1.0, -0.4, 0, 3},
    {"two steps and a bit beyond", 3.0, 1.0, 2.4, 2, 3},
  };
  for (const Case &c : cases)
  {
    auto descriptor = Descriptor2D::New();
    Descriptor2D::SizeType size;
    size.Fill(c.size);
    descriptor->setSize(size);
    descriptor->setSpacing(Descriptor2D::SpacingType(c.spacing));
    descriptor->setOrigin(Descriptor2D::PointType(c.originShift));
    // The image origin is 0, so the shift alone determines the index. Passing the descriptor's own
    // direction meets the rule that both directions are equal.
    const auto region = descriptor->getRepresentedLocalImageRegion(Descriptor2D::PointType(0.0), descriptor->getDirection());
    EXPECT_EQ(c.index, region.GetIndex()[0]) << c.name;
    EXPECT_EQ(c.count, region.GetSize()[0]) << c.name;
  }

  // 43 points of 0.1 written as text and read back: the extent reads as 4.3.
  auto written = Descriptor2D::New();
  Descriptor2D::SizeType size;
  size.Fill(43 * 0.1);
  written->setSize(size);
  written->setSpacing(Descriptor2D::SpacingType(0.1));
  auto read = Descriptor2D::New();
  // Writing rounds the extent to ten digits, so the quotient after reading need not be exactly 43;
  // the count must not depend on that.
  read->streamFromStructuredData(written->streamToStructuredData());
  EXPECT_EQ(43u, read->getRepresentedLocalImageRegion(read->getOrigin(), read->getDirection()).GetSize()[1]);
}

TEST(FieldRepresentationDescriptor, ARegionNeedsEqualDirectionsAndAValidGrid)
{
  auto descriptor = UnitDescriptor();
  // Mirrors the first axis: a valid direction, but not the descriptor's identity, so no region can
  // be given.
  Descriptor2D::DirectionType flipped;
  flipped.SetIdentity();
  flipped[0][0] = -1.0;
  const orvtest::Thrown differs = orvtest::ThrownBy(
    [&] { descriptor->getRepresentedLocalImageRegion(descriptor->getOrigin(), flipped); });
  EXPECT_EQ("orv::ExceptionObject", differs.className);
  // The whole text is compared, with the field's matrix before the image's. A matrix prints one
  // row per line and ends with a line break.
  EXPECT_EQ(orvtest::ThrowPrefix("FieldRepresentationDescriptor", descriptor.GetPointer()) +
              "Directions of field representation and image are not the same. Cannot determin image region. "
              "Field direction: 1 0\n0 1\n; image direction: -1 0\n0 1\n",
            differs.description);

  Descriptor2D::DirectionType singular;
  singular.Fill(1.0);
  // The setter takes the singular matrix without complaint. The same matrix is passed as the image
  // direction, so the comparison of directions cannot be what fails.
  descriptor->setDirection(singular);
  const orvtest::Thrown bad = orvtest::ThrownBy([&] { descriptor->getRepresentedLocalImageRegion(descriptor->getOrigin(), singular); });
  // The class name lacks the "orv::" prefix and the text starts with "itk::ERROR", so this is
  // ITK's own exception, not the framework's.
  EXPECT_EQ("ExceptionObject", bad.className);
  std::ostringstream address;
  address << static_cast<const void *>(descriptor.GetPointer());
  EXPECT_EQ("itk::ERROR: FieldRepresentationDescriptor(" + address.str() + "): Bad direction, determinant is 0. Direction is 1 1\n1 1\n",
            bad.description);

  struct Case
  {
    const char *name;
    double size, spacing, origin;
    std::string message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The setters accept these values and the region call refuses them. With 1e300 / 1e-10 the
  // quotient exceeds the double range and becomes inf, which no image size can hold. With an
  // origin of 1e19 at spacing 1 the index would be 1e19, above the largest 64-bit index of about
  // 9.2e18. Both must be caught before the conversion to an integer, whose result would be
  // undefined.
  const Case cases[] = {
    {"zero spacing", 1.0, 0.0, 0.0, "Cannot determin image region. Spacing of axis 0 is not a positive number: 0"},
    {"infinite spacing", 1.0, inf, 0.0, "Cannot determin image region. Spacing of axis 0 is not a positive number: inf"},
    {"negative size", -1.0, 1.0, 0.0, "Cannot determin image region. Size of axis 0 is not a non-negative number: -1"},
    {"too many points", 1e300, 1e-10, 0.0, "Cannot determin image region. Grid points of axis 0 exceed the range of an image size: inf"},
    {"an index beyond int64", 1.0, 1.0, 1e19, "Cannot determin image region. Index of axis 0 lies beyond the range of an image index: 1e+19"},
  };
  for (const Case &c : cases)
  {
    auto grid = Descriptor2D::New();
    Descriptor2D::SizeType size;
    size.Fill(c.size);
    grid->setSize(size);
    grid->setSpacing(Descriptor2D::SpacingType(c.spacing));
    grid->setOrigin(Descriptor2D::PointType(c.origin));
    // The image origin is 0, so the case's origin is the full distance. The values apply to both
    // axes, and the message names axis 0, the first to fail.
    const orvtest::Thrown thrown = orvtest::ThrownBy(
      [&] { grid->getRepresentedLocalImageRegion(Descriptor2D::PointType(0.0), grid->getDirection()); });
    EXPECT_EQ(orvtest::ThrowPrefix("FieldRepresentationDescriptor", grid.GetPointer()) + c.message, thrown.description) << c.name;
  }
}

TEST(FieldRepresentationDescriptor, TheGridOfAFieldImage)
{
  using Field = itk::Image<itk::Vector<double, 2>, 2>;
  auto field = Field::New();
  Field::RegionType region;
  // A start index other than 0 shows whether it leaks into the result: the origin must stay at
  // (-1, 4), not move to the first pixel at (-1 + 7*0.5, 4 - 3*2) = (2.5, -2).
  region.SetIndex({{7, -3}});
  region.SetSize({{100, 50}});
  // The pixels are never allocated, so the descriptor can be built from the image's geometry
  // alone.
  field->SetRegions(region);
  const double spacing[2] = {0.5, 2.0};
  field->SetSpacing(spacing);
  const double origin[2] = {-1.0, 4.0};
  field->SetOrigin(origin);
  const auto descriptor = orv::core::createFieldRepresentation<2>(*field);
  // The extent is pixels times spacing; the region's start index plays no part.
  EXPECT_EQ(50.0, descriptor->getSize()[0]);
  EXPECT_EQ(100.0, descriptor->getSize()[1]);
  EXPECT_EQ(Descriptor2D::PointType(origin), descriptor->getOrigin());
  EXPECT_EQ(Descriptor2D::SpacingType(spacing), descriptor->getSpacing());

  std::ostringstream print;
  descriptor->Print(print);
  // The print-out puts a space after each number, also before the closing bracket, and an empty
  // line after the spacing.
  EXPECT_NE(std::string::npos, print.str().find("field size: (50 100 )\n")) << print.str();
  EXPECT_NE(std::string::npos, print.str().find("field spacing: (0.5 2 )\n\n")) << print.str();
}
