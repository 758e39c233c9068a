/*
 * Checks a point set, which maps identifiers to 3D points separately for each time step, in memory
 * and as read from its XML file. The in-memory test inserts points and looks at replacement,
 * growth and lookups outside the stored range. The reading tests write small files into a
 * temporary folder and compare the loaded set. Refused files come from a table whose rows must
 * raise an exception naming the path and the reason, and a last test checks the position given in
 * such a message.
 */
#include "vexoiotesthelpers.h"

#include "vexoexception.h"
#include "vexoioutil.h"
#include "vexopointset.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace
{
  using PointSetFileTest = vexo_io_test::TemporaryFolderTest;

  // Collects the identifiers in the order of iteration, so comparing the result checks the order
  // as well as the content. A time step that does not exist must give an empty range and not an
  // error.
  std::vector<vexo::PointSet::PointIdentifier> Identifiers(const vexo::PointSet &points, unsigned int timeStep)
  {
    std::vector<vexo::PointSet::PointIdentifier> ids;
    for (auto it = points.Begin(timeStep); it != points.End(timeStep); ++it)
      ids.push_back(it->first);
    return ids;
  }

  TEST(PointSetTest, KeepsPointsByIdentifierPerTimeStep)
  {
    auto points = vexo::PointSet::New();
    // A new set already has one time step, which is empty.
    EXPECT_EQ(points->GetTimeSteps(), 1u);
    EXPECT_EQ(points->GetSize(0), 0u);

    // The temporary array lives until the end of the full statement, so the pointer from data() is
    // still valid while the point is constructed from it.
    points->InsertPoint(7, vexo::Point3D(std::array<double, 3>{1, 2, 3}.data()));
    points->InsertPoint(2, vexo::Point3D(std::array<double, 3>{4, 5, 6}.data()));
    points->InsertPoint(7, vexo::Point3D(std::array<double, 3>{7, 8, 9}.data())); // replaces
    points->InsertPoint(0, vexo::Point3D(), 2);                                    // adds time steps 1 and 2

    EXPECT_EQ(points->GetTimeSteps(), 3u);
    EXPECT_EQ(points->GetSize(0), 2u);
    EXPECT_EQ(points->GetSize(1), 0u);
    EXPECT_EQ(points->GetSize(2), 1u);
    // Asking for the size of a time step that is not there gives 0 and adds none, while fetching a
    // point from such a step throws, as the last check shows.
    EXPECT_EQ(points->GetSize(9), 0u);
    // The points went in as 7, 2, 7 and come back as 2, 7: sorted by identifier, with the repeated
    // one held once.
    EXPECT_EQ(Identifiers(*points, 0), (std::vector<vexo::PointSet::PointIdentifier>{2, 7}));
    EXPECT_EQ(points->GetPoint(7)[0], 7.0);
    EXPECT_TRUE(points->IndexExists(2));
    // Time step 2 holds just identifier 0. Identifier 2 belongs to time step 0, and a lookup must
    // not fall back to another step.
    EXPECT_FALSE(points->IndexExists(2, 2));
    EXPECT_TRUE(Identifiers(*points, 9).empty());
    // Two ways to miss: identifier 3 is absent from an existing time step, and time step 5 does
    // not exist at all.
    EXPECT_THROW(points->GetPoint(3), vexo::Exception);
    EXPECT_THROW(points->GetPoint(2, 5), vexo::Exception);
  }

  TEST_F(PointSetFileTest, ReadsTimeStepsInOrderAndPointsByIdentifier)
  {
    // The first step lists its points out of order, the second is empty but must still count, and
    // the third uses 2^64 - 1, the largest 64-bit identifier. Reading that one through a signed or
    // floating-point type would lose it.
    WriteText(PathOf("seeds.mps"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<pointset version=\"1\">\n"
              "  <timestep>\n"
              "    <point id=\"3\" x=\"1.5\" y=\"-2\" z=\"1e2\"/>\n"
              "    <point id=\"0\" x=\"0\" y=\"0.25\" z=\"-0.125\"/>\n"
              "  </timestep>\n"
              "  <timestep/>\n"
              "  <timestep><point id=\"18446744073709551615\" x=\"4\" y=\"5\" z=\"6\"/></timestep>\n"
              "</pointset>\n");
    auto points = vexo::IOUtil::Load<vexo::PointSet>(PathOf("seeds.mps"));
    ASSERT_TRUE(points.IsNotNull());
    EXPECT_EQ(points->GetTimeSteps(), 3u);
    EXPECT_EQ(Identifiers(*points, 0), (std::vector<vexo::PointSet::PointIdentifier>{0, 3}));
    // Exact comparison is fine here, because 1.5, -2, 100, -0.125 and 5 all have exact binary
    // forms.
    EXPECT_EQ(points->GetPoint(3)[0], 1.5);
    EXPECT_EQ(points->GetPoint(3)[1], -2.0);
    EXPECT_EQ(points->GetPoint(3)[2], 100.0);
    EXPECT_EQ(points->GetPoint(0)[2], -0.125);
    EXPECT_EQ(points->GetSize(1), 0u);
    // The index is 2 and not 1, because the empty step before it keeps its place.
    EXPECT_EQ(points->GetPoint(18446744073709551615ull, 2)[1], 5.0);
  }

  TEST_F(PointSetFileTest, AFileWithoutTimeStepsHoldsOneEmptyTimeStep)
  {
    // The capital extension shows that the reader is chosen without regard to case.
    WriteText(PathOf("empty.MPS"), "<pointset version=\"1\"/>");
    auto points = vexo::IOUtil::Load<vexo::PointSet>(PathOf("empty.MPS"));
    ASSERT_TRUE(points.IsNotNull());
    EXPECT_EQ(points->GetTimeSteps(), 1u);
    EXPECT_EQ(points->GetSize(0), 0u);
  }

  // The sibling tests define a struct of the same name. The unnamed namespace keeps this one
  // local, so the definitions do not clash when linked into one program.
  struct RefusedCase
  {
    const char *name;
    std::string content;
    const char *reason;
  };

  // Wraps a fragment in a valid root and time step, so that the fragment is what gets refused.
  std::string InOneTimeStep(const std::string &point) { return "<pointset version=\"1\"><timestep>" + point + "</timestep></pointset>"; }

  // The number rows ask for more than the C conversion functions do: strtoull skips a leading
  // blank and turns "-1" into 2^64 - 1, and strtod accepts "nan" and "-inf". 18446744073709551616
  // is 2^64, one more than fits, and 1e400 exceeds the largest double. In the entity row, b would
  // expand to a hundred letters as the version, but the declaration itself must be the reason
  // given, before any version is compared.
  const RefusedCase RefusedCases[] = {
    {"Empty", "", "no element found"},
    {"Malformed", "<pointset version=\"1\"><timestep></pointset>", "mismatched tag"},
    {"OtherRoot", "<points version=\"1\"/>", "the root element is <points>"},
    {"NoVersion", "<pointset/>", "no attribute \"version\""},
    {"UnknownVersion", "<pointset version=\"2\"/>", "version \"2\" is not known"},
    {"PointOutsideTimeStep", "<pointset version=\"1\"><point id=\"0\" x=\"0\" y=\"0\" z=\"0\"/></pointset>", "<point> is not expected inside <pointset>"},
    {"UnknownElement", InOneTimeStep("<label/>"), "<label> is not expected inside <timestep>"},
    {"NestedElement", InOneTimeStep("<point id=\"0\" x=\"0\" y=\"0\" z=\"0\"><point/></point>"), "not expected inside <point>"},
    {"UnknownAttribute", InOneTimeStep("<point id=\"0\" x=\"0\" y=\"0\" z=\"0\" w=\"1\"/>"), "unknown attribute \"w\""},
    {"MissingCoordinate", InOneTimeStep("<point id=\"0\" x=\"0\" y=\"0\"/>"), "no attribute \"z\""},
    {"MissingIdentifier", InOneTimeStep("<point x=\"0\" y=\"0\" z=\"0\"/>"), "no attribute \"id\""},
    {"NegativeIdentifier", InOneTimeStep("<point id=\"-1\" x=\"0\" y=\"0\" z=\"0\"/>"), "identifier \"-1\" is no integer"},
    {"FractionalIdentifier", InOneTimeStep("<point id=\"1.5\" x=\"0\" y=\"0\" z=\"0\"/>"), "identifier \"1.5\" is no integer"},
    {"BlankInIdentifier", InOneTimeStep("<point id=\" 1\" x=\"0\" y=\"0\" z=\"0\"/>"), "identifier \" 1\" is no integer"},
    {"IdentifierTooLarge", InOneTimeStep("<point id=\"18446744073709551616\" x=\"0\" y=\"0\" z=\"0\"/>"), "is no integer"},
    {"DuplicateIdentifier", InOneTimeStep("<point id=\"4\" x=\"0\" y=\"0\" z=\"0\"/><point id=\"4\" x=\"1\" y=\"1\" z=\"1\"/>"), "identifier 4 occurs twice"},
    {"NaNCoordinate", InOneTimeStep("<point id=\"0\" x=\"nan\" y=\"0\" z=\"0\"/>"), "x=\"nan\" is no finite number"},
    {"InfiniteCoordinate", InOneTimeStep("<point id=\"0\" x=\"0\" y=\"-inf\" z=\"0\"/>"), "y=\"-inf\" is no finite number"},
    {"OverflowingCoordinate", InOneTimeStep("<point id=\"0\" x=\"0\" y=\"0\" z=\"1e400\"/>"), "z=\"1e400\" is no finite number"},
    {"CommaDecimal", InOneTimeStep("<point id=\"0\" x=\"1,5\" y=\"0\" z=\"0\"/>"), "x=\"1,5\" is no finite number"},
    {"EmptyCoordinate", InOneTimeStep("<point id=\"0\" x=\"\" y=\"0\" z=\"0\"/>"), "is no finite number"},
    {"Text", InOneTimeStep("1 2 3"), "text is not expected"},
    {"EntityExpansion",
     "<!DOCTYPE pointset [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
     "<pointset version=\"&b;\"/>",
     "document type declaration is not allowed"},
  };

  class RefusedPointSetFileTest : public PointSetFileTest, public ::testing::WithParamInterface<RefusedCase>
  {
  };

  TEST_P(RefusedPointSetFileTest, IsRefusedWithItsReason)
  {
    const std::string path = PathOf("refused.mps");
    WriteText(path, GetParam().content);
    try
    {
      vexo::IOUtil::Load(path);
      FAIL() << "loaded";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.what(), HasSubstr(path));
      // Just a part of the message is compared, so the wording around the reason may change
      // without touching the table.
      EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
  }

  INSTANTIATE_TEST_SUITE_P(Files, RefusedPointSetFileTest, ::testing::ValuesIn(RefusedCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST_F(PointSetFileTest, TheFaultNamesItsLine)
  {
    // The bad identifier stands in the second point, on the fourth line of the text. That element
    // starts at the line's first character, which counts as column 0, while lines count from 1.
    WriteText(PathOf("bad.mps"), "<pointset version=\"1\">\n<timestep>\n<point id=\"0\" x=\"0\" y=\"0\" z=\"0\"/>\n<point id=\"x\" x=\"0\" y=\"0\" z=\"0\"/>\n</timestep>\n</pointset>\n");
    EXPECT_THROW(
      {
        try
        {
          vexo::IOUtil::Load(PathOf("bad.mps"));
        }
        catch (const vexo::Exception &error)
        {
          EXPECT_THAT(error.what(), HasSubstr("line 4, column 0: the point identifier \"x\""));
          // Thrown again so that EXPECT_THROW sees it. Without the outer check, a load that
          // succeeded would skip the handler and the test would pass unnoticed.
          throw;
        }
      },
      vexo::Exception);
  }
} // namespace
