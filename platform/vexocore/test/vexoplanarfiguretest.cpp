/*
 * Checks a planar figure, a polygon in (u, v) coordinates on a plane in space, first in memory and
 * then through its XML file. The in-memory tests set a plane and read back unit axes, the normal
 * and a corner mapped to world space, then show that a refused value leaves the figure as it was.
 * The file tests save and load in a temporary folder. Refused files come from a table: a row's
 * text is written out, loaded, and must raise an exception that names the path and the row's
 * reason.
 */
#include "vexoiotesthelpers.h"

#include "vexoexception.h"
#include "vexoioutil.h"
#include "vexoplanarfigure.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using ::testing::HasSubstr;

namespace
{
  using PlanarFigureFileTest = vexo_io_test::TemporaryFolderTest;

  vexo::Point3D P(double x, double y, double z)
  {
    vexo::Point3D p;
    p[0] = x, p[1] = y, p[2] = z;
    return p;
  }

  vexo::Vector3D V(double x, double y, double z)
  {
    vexo::Vector3D v;
    v[0] = x, v[1] = y, v[2] = z;
    return v;
  }

  vexo::PlanarFigure::Point2D UV(double u, double v)
  {
    vexo::PlanarFigure::Point2D p;
    p[0] = u, p[1] = v;
    return p;
  }

  TEST(PlanarFigureTest, NormalisesTheAxesAndPlacesCornersOnThePlane)
  {
    auto figure = vexo::PlanarFigure::New();
    figure->SetPlane(P(1, 2, 3), V(0, 2, 0), V(0, 0, -4));
    EXPECT_EQ(figure->GetPlaneAxis(0), V(0, 1, 0));
    EXPECT_EQ(figure->GetPlaneAxis(1), V(0, 0, -1));
    EXPECT_EQ(figure->GetPlaneNormal(), V(-1, 0, 0)); // (0,1,0) x (0,0,-1)
    // Since the axes have unit length, u and v are distances in world units: (1,2,3) + 5*(0,1,0) +
    // 6*(0,0,-1) = (1,7,-3). With the axes as passed in, the same corner would land on (1,12,-21).
    EXPECT_EQ(figure->PlaneToWorld(UV(5, 6)), P(1, 7, -3));
  }

  TEST(PlanarFigureTest, RefusesZeroParallelAndNonFiniteAxesAndKeepsItsPlane)
  {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto figure = vexo::PlanarFigure::New();
    // This origin differs from the origins in the refused calls below, so a call that stored its
    // origin before checking the axes would show in the last comparison.
    figure->SetPlane(P(0, 0, 5), V(1, 0, 0), V(0, 1, 0));
    EXPECT_THROW(figure->SetPlane(P(0, 0, 0), V(0, 0, 0), V(0, 1, 0)), vexo::Exception);
    // The second axis is -2 times the first. Opposite directions span no plane either, so the
    // cross product is zero and gives no normal.
    EXPECT_THROW(figure->SetPlane(P(0, 0, 0), V(1, 1, 0), V(-2, -2, 0)), vexo::Exception);
    EXPECT_THROW(figure->SetPlane(P(0, nan, 0), V(1, 0, 0), V(0, 1, 0)), vexo::Exception);
    // The components themselves are finite, so a check of components alone would let this through.
    // Squaring 1e300 gives 1e600, far above the largest double of about 1.8e308.
    EXPECT_THROW(figure->SetPlane(P(0, 0, 0), V(1e300, 1e300, 0), V(0, 1, 0)), vexo::Exception); // its length overflows
    // One bad corner refuses the whole polygon, and the two good ones must not be kept.
    EXPECT_THROW(figure->SetPolygon({UV(0, 0), UV(nan, 1), UV(1, 0)}), vexo::Exception);
    EXPECT_EQ(figure->GetPlaneOrigin(), P(0, 0, 5));
    EXPECT_TRUE(figure->GetPolygon().empty());
  }

  TEST_F(PlanarFigureFileTest, SurvivesARoundTrip)
  {
    auto figure = vexo::PlanarFigure::New();
    figure->SetPlane(P(0.1, -2.5, 1e-7), V(0.6, 0.8, 0), V(0, 0, 3));
    // 1.0 / 3.0 has no short decimal form. The corners are compared exactly after loading, so the
    // file has to carry enough digits to give back the same double.
    figure->SetPolygon({UV(0.5, 0.5), UV(8, 1.0 / 3.0), UV(-0.25, 7.75), UV(3, 3)});
    vexo::IOUtil::Save(figure, PathOf("figure.pf"));

    auto loaded = vexo::IOUtil::Load<vexo::PlanarFigure>(PathOf("figure.pf"));
    ASSERT_TRUE(loaded.IsNotNull());
    EXPECT_EQ(loaded->GetPlaneOrigin(), figure->GetPlaneOrigin());
    for (unsigned int axis = 0; axis < 2; ++axis)
      for (unsigned int k = 0; k < 3; ++k) // a unit vector may change in its last bit when normalised again
        EXPECT_NEAR(loaded->GetPlaneAxis(axis)[k], figure->GetPlaneAxis(axis)[k], 1e-15);
    EXPECT_EQ(loaded->GetPolygon(), figure->GetPolygon());
  }

  TEST_F(PlanarFigureFileTest, AFigureOfTwoPointsIsNotWritten)
  {
    auto figure = vexo::PlanarFigure::New();
    // Setting two corners is accepted in memory; it is the save that must refuse them.
    figure->SetPolygon({UV(0, 0), UV(1, 1)});
    EXPECT_THROW(vexo::IOUtil::Save(figure, PathOf("line.pf")), vexo::Exception);
    // A refused save must leave nothing behind, not even an empty or half-written file.
    EXPECT_TRUE(Entries().empty());
  }

  struct RefusedCase
  {
    const char *name;
    std::string content;
    const char *reason;
  };

  // Valid building blocks: a row swaps, repeats or drops one of them, so its refusal can be traced
  // to that change. They must stay above the table, because objects in one source file are
  // initialised in the order of their definitions and the table's rows copy these strings.
  const std::string Plane = "<plane><origin x=\"0\" y=\"0\" z=\"0\"/><axis x=\"1\" y=\"0\" z=\"0\"/><axis x=\"0\" y=\"1\" z=\"0\"/></plane>";
  const std::string Triangle = "<polygon><point u=\"0\" v=\"0\"/><point u=\"1\" v=\"0\"/><point u=\"0\" v=\"1\"/></polygon>";

  std::string Figure(const std::string &body) { return "<planarfigure version=\"1\">" + body + "</planarfigure>"; }

  // Some rows also fix which fault is reported. A zero axis has a zero cross product with
  // everything, yet must be called zero and not parallel. The last row's polygon has just one
  // point, yet the unknown attribute must be the reason given.
  const RefusedCase RefusedCases[] = {
    {"Empty", "", "no element found"},
    {"OtherRoot", "<pointset version=\"1\"/>", "the root element is <pointset>"},
    {"UnknownVersion", "<planarfigure version=\"2\"/>", "version \"2\" is not known"},
    {"NaNCoordinate", Figure("<plane><origin x=\"nan\" y=\"0\" z=\"0\"/><axis x=\"1\" y=\"0\" z=\"0\"/><axis x=\"0\" y=\"1\" z=\"0\"/></plane>" + Triangle),
     "x=\"nan\" is no finite number"},
    {"NaNCorner", Figure(Plane + "<polygon><point u=\"0\" v=\"nan\"/><point u=\"1\" v=\"0\"/><point u=\"0\" v=\"1\"/></polygon>"),
     "v=\"nan\" is no finite number"},
    {"ParallelAxes", Figure("<plane><origin x=\"0\" y=\"0\" z=\"0\"/><axis x=\"1\" y=\"1\" z=\"0\"/><axis x=\"-3\" y=\"-3\" z=\"0\"/></plane>" + Triangle),
     "parallel"},
    {"ZeroAxis", Figure("<plane><origin x=\"0\" y=\"0\" z=\"0\"/><axis x=\"0\" y=\"0\" z=\"0\"/><axis x=\"0\" y=\"1\" z=\"0\"/></plane>" + Triangle),
     "axis is zero"},
    {"TwoPoints", Figure(Plane + "<polygon><point u=\"0\" v=\"0\"/><point u=\"1\" v=\"0\"/></polygon>"), "the polygon has 2 points"},
    {"NoPlane", Figure(Triangle), "needs a <plane>"},
    {"OneAxis", Figure("<plane><origin x=\"0\" y=\"0\" z=\"0\"/><axis x=\"1\" y=\"0\" z=\"0\"/></plane>" + Triangle), "two <axis>"},
    {"ThreeAxes", Figure("<plane><origin x=\"0\" y=\"0\" z=\"0\"/><axis x=\"1\" y=\"0\" z=\"0\"/><axis x=\"0\" y=\"1\" z=\"0\"/><axis x=\"0\" y=\"0\" z=\"1\"/></plane>" + Triangle),
     "more than two <axis>"},
    {"TwoPolygons", Figure(Plane + Triangle + Triangle), "<polygon> occurs twice"},
    {"PointOutsidePolygon", Figure(Plane + "<point u=\"0\" v=\"0\"/>"), "<point> is not expected inside <planarfigure>"},
    {"UnknownAttribute", Figure(Plane + "<polygon><point u=\"0\" v=\"0\" w=\"1\"/></polygon>"), "unknown attribute \"w\""},
  };

  class RefusedPlanarFigureFileTest : public PlanarFigureFileTest, public ::testing::WithParamInterface<RefusedCase>
  {
  };

  TEST_P(RefusedPlanarFigureFileTest, IsRefusedWithItsReason)
  {
    const std::string path = PathOf("refused.pf");
    WriteText(path, GetParam().content);
    try
    {
      vexo::IOUtil::Load(path);
      // Reached when the load succeeds. FAIL records the failure and returns, so the handler below
      // is not entered.
      FAIL() << "loaded";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.what(), HasSubstr(path));
      EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
  }

  // The row's name becomes part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  INSTANTIATE_TEST_SUITE_P(Files, RefusedPlanarFigureFileTest, ::testing::ValuesIn(RefusedCases),
                           [](const auto &info) { return std::string(info.param.name); });
} // namespace
