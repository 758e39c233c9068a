/*
 * Checks the conversion between structured-data elements and ITK arrays and matrices in both
 * directions. XML literals become elements through orvtest::Xml, go through
 * streamSDToITKFixedArray or streamSDToITKMatrix, and are compared with the expected numbers.
 * Malformed input runs inside orvtest::ThrownBy, so that the class and the text of the exception
 * can be compared. The last test starts from ITK objects, inspects the written elements and reads
 * them back, which ties the writers to the readers.
 */
#include "orvcoretesthelpers.h"
#include "orvsditkstreaminghelper.h"

#include <itkMatrix.h>
#include <itkPoint.h>
#include <itkVector.h>

#include <gtest/gtest.h>

using orv::structuredData::Element;
using orv::structuredData::streamSDToITKFixedArray;
using orv::structuredData::streamSDToITKMatrix;
using orv::structuredData::writeFixedArrayAsSD;
using orv::structuredData::writeMatrixAsSD;

namespace
{
  using Point2 = itk::Point<double, 2>;
  using Vector3 = itk::Vector<double, 3>;
  using Matrix2 = itk::Matrix<double, 2, 2>;

  // The cases append the specific reason to these prefixes. The texts for a null element begin
  // differently and are therefore spelled out in full in the tests.
  const std::string ArrayError = "Exception: Error: convert structured data into itk fixed array. Reason: ";
  const std::string MatrixError = "Exception: Error: convert structured data into itk matrix. Reason: ";
} // namespace

// The Row attribute decides where a value goes, not its place in the document: "reversed" lists
// row 1 first and still expects x = 1.5. The child's tag is not checked here, whereas the matrix
// reader refuses a child named Entry.
TEST(StructuredDataITKStreaming, FixedArraysAreReadComponentByRow)
{
  struct Case
  {
    const char *name;
    const char *xml;
    double x, y;
  };
  // The last case shows that the text of a value is not validated: "abc" and an empty value both
  // give 0 and no exception.
  const Case cases[] = {
    {"in order", "<a><Value Row='0'>1.5</Value><Value Row='1'>-2e-1</Value></a>", 1.5, -0.2},
    {"reversed", "<a><Value Row='1'>-2e-1</Value><Value Row='0'>1.5</Value></a>", 1.5, -0.2},
    {"any tag", "<a><Entry Row='0'>3</Entry><x Row='1'>4</x></a>", 3, 4},
    {"no number reads as 0", "<a><Value Row='0'>abc</Value><Value Row='1'></Value></a>", 0, 0},
  };
  for (const Case &c : cases)
  {
    const Point2 point = streamSDToITKFixedArray<Point2>(orvtest::Xml(c.xml));
    // Exact comparison works because "-2e-1" and the literal -0.2 are the same decimal number and
    // so round to the same double.
    EXPECT_EQ(c.x, point[0]) << c.name;
    EXPECT_EQ(c.y, point[1]) << c.name;
  }
}

TEST(StructuredDataITKStreaming, MalformedFixedArraysAreRefused)
{
  struct Case
  {
    const char *name;
    const char *xml;
    const char *className;
    std::string description;
  };
  // Apart from the first case, each input holds three values, so it passes the count check and
  // reaches the check it is meant for. Rows 0, 2, 2 are all in range as well; the duplicate check
  // is what notices that component 1 was never given.
  const Case cases[] = {
    {"two values for three", "<a><Value Row='0'>1</Value><Value Row='1'>2</Value></a>", "orv::ExceptionObject",
     ArrayError + "matrix has wrong number of elements. Expected: 3; found: 2"},
    {"row 3 of three", "<a><Value Row='0'>1</Value><Value Row='1'>2</Value><Value Row='3'>3</Value></a>",
     "orv::ExceptionObject", ArrayError + "index out of range. Row: \"3\"; expected an index below 3"},
    // toUInt reads "-1" as 4294967295, which must not index the array.
    {"row -1", "<a><Value Row='0'>1</Value><Value Row='-1'>2</Value><Value Row='2'>3</Value></a>",
     "orv::ExceptionObject", ArrayError + "index out of range. Row: \"-1\"; expected an index below 3"},
    {"a row twice", "<a><Value Row='0'>1</Value><Value Row='2'>2</Value><Value Row='2'>3</Value></a>",
     "orv::ExceptionObject", ArrayError + "component named twice. Row: 2"},
  };
  for (const Case &c : cases)
  {
    const orvtest::Thrown thrown = orvtest::ThrownBy([&] { streamSDToITKFixedArray<Vector3>(orvtest::Xml(c.xml)); });
    EXPECT_EQ(c.className, thrown.className) << c.name;
    EXPECT_EQ(c.description, thrown.description) << c.name;
  }

  const orvtest::Thrown null = orvtest::ThrownBy([] { streamSDToITKFixedArray<Vector3>(nullptr); });
  EXPECT_EQ("Exception: Cannot convert structured data into itk fixed array. Structured element is missing.", null.description);
  // Two values for two components pass the count check, so the absent Row is what fails. The
  // attribute lookup's own exception class arrives here, not orv::ExceptionObject as in the table.
  const orvtest::Thrown noRow = orvtest::ThrownBy(
    [] { streamSDToITKFixedArray<Point2>(orvtest::Xml("<a><Value Row='0'>1</Value><Value>2</Value></a>")); });
  EXPECT_EQ("orv::MissingIdentifierException", noRow.className);
  EXPECT_TRUE(orvtest::EndsWith(noRow.description, "Error. Requested attribute does not exist. Attribute name: Row"));
}

TEST(StructuredDataITKStreaming, MatricesAreReadEntryByRowAndColumn)
{
  const char *forward =
    "<m><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>2</Value>"
    "<Value Row='1' Column='0'>3</Value><Value Row='1' Column='1'>4</Value></m>";
  const char *reversed =
    "<m><Value Row='1' Column='1'>4</Value><Value Row='1' Column='0'>3</Value>"
    "<Value Row='0' Column='1'>2</Value><Value Row='0' Column='0'>1</Value></m>";
  const Matrix2 matrix = streamSDToITKMatrix<Matrix2>(orvtest::Xml(forward));
  // The off-diagonal entries differ (2 and 3), so a reader that swapped Row and Column would fail
  // here; the diagonal alone would not show it.
  EXPECT_EQ(2.0, matrix[0][1]);
  EXPECT_EQ(3.0, matrix[1][0]);
  EXPECT_EQ(matrix, streamSDToITKMatrix<Matrix2>(orvtest::Xml(reversed)));
}

TEST(StructuredDataITKStreaming, MalformedMatricesAreRefused)
{
  struct Case
  {
    const char *name;
    const char *xml;
    const char *className;
    std::string description;
  };
  // After the count case, each input has four children and breaks one rule. The range messages
  // quote the attribute as written, so Column "-1" appears as "-1" and not as the large unsigned
  // number it converts to.
  const Case cases[] = {
    {"three values for four", "<m><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='1' Column='0'>0</Value></m>",
     "orv::ExceptionObject", MatrixError + "matrix has wrong number of elements. Expected: 4; found: 3"},
    {"an Entry", "<m><Value Row='0' Column='0'>1</Value><Entry Row='0' Column='1'>0</Entry><Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></m>",
     "orv::ExceptionObject",
     MatrixError + "contains wrong sub elements, only \"Value\" os allowed. Wrong sub element tag: Entry"},
    {"row 2", "<m><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='2' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></m>",
     "orv::ExceptionObject", MatrixError + "index out of range. Row: \"2\"; Column: \"0\"; expected indices below 2"},
    {"column -1", "<m><Value Row='0' Column='0'>1</Value><Value Row='0' Column='-1'>0</Value><Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></m>",
     "orv::ExceptionObject", MatrixError + "index out of range. Row: \"0\"; Column: \"-1\"; expected indices below 2"},
    {"an entry twice", "<m><Value Row='0' Column='0'>1</Value><Value Row='0' Column='0'>0</Value><Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></m>",
     "orv::ExceptionObject", MatrixError + "entry named twice. Row: 0; Column: 0"},
  };
  for (const Case &c : cases)
  {
    const orvtest::Thrown thrown = orvtest::ThrownBy([&] { streamSDToITKMatrix<Matrix2>(orvtest::Xml(c.xml)); });
    EXPECT_EQ(c.className, thrown.className) << c.name;
    EXPECT_EQ(c.description, thrown.description) << c.name;
  }
  // The second of four values lacks its Column, so the count is right and the lookup of the
  // attribute fails.
  const orvtest::Thrown noColumn = orvtest::ThrownBy([] {
    streamSDToITKMatrix<Matrix2>(orvtest::Xml("<m><Value Row='0' Column='0'>1</Value><Value Row='0'>0</Value>"
                                              "<Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></m>"));
  });
  EXPECT_EQ("orv::MissingIdentifierException", noColumn.className);
  EXPECT_TRUE(orvtest::EndsWith(noColumn.description, "Attribute name: Column"));
  EXPECT_EQ("Exception: Cannot convert structured data into itk matrix. Structured element is missing.",
            orvtest::ThrownBy([] { streamSDToITKMatrix<Matrix2>(nullptr); }).description);
}

TEST(StructuredDataITKStreaming, WrittenValuesReadBack)
{
  Matrix2 identity;
  identity.SetIdentity();
  const Element::Pointer matrix = writeMatrixAsSD(identity);
  EXPECT_EQ("Matrix", matrix->getTag());
  // Must hold before the loop, which dereferences sub-elements 0 to 3.
  ASSERT_EQ(4u, matrix->getSubElementsCount());
  // Row, column and text of the entries in the order they are written, row by row. Numbers carry
  // ten significant digits, hence nine zeros after "1.".
  const char *expected[4][3] = {{"0", "0", "1.000000000"}, {"0", "1", "0.000000000"}, {"1", "0", "0.000000000"}, {"1", "1", "1.000000000"}};
  for (unsigned int i = 0; i < 4; ++i)
  {
    const Element *entry = matrix->getSubElement(i);
    EXPECT_EQ("Value", entry->getTag());
    EXPECT_EQ(expected[i][0], entry->getAttribute("Row"));
    EXPECT_EQ(expected[i][1], entry->getAttribute("Column"));
    EXPECT_EQ(expected[i][2], entry->getValue());
  }
  EXPECT_EQ(identity, streamSDToITKMatrix<Matrix2>(matrix));

  Vector3 vector;
  // The values probe the ten significant digits: 0.1 survives, -12345.678901234 is cut to
  // -12345.67890, and 1e-20 must not collapse to 0, as it would with a fixed number of decimal
  // places.
  vector[0] = 0.1;
  vector[1] = -12345.678901234;
  vector[2] = 1e-20;
  const Element::Pointer array = writeFixedArrayAsSD(vector);
  EXPECT_EQ("FixedArray", array->getTag());
  EXPECT_EQ("-12345.67890", array->getSubElement(1)->getValue());
  const Vector3 back = streamSDToITKFixedArray<Vector3>(array);
  EXPECT_EQ(0.1, back[0]);
  // Reading back gives the rounded number, not the one stored in the vector: the digits after the
  // tenth are lost in writing.
  EXPECT_EQ(-12345.6789, back[1]);
  EXPECT_EQ(1e-20, back[2]);
}
