// Kernels stored as the inversion of the other direction: the inverting kernel loader on its own
// and through the registration file reader.
#include "orvinversioninstances.h"
#include "orvinvertingkernelloader.h"
#include "orvinvertingregistrationkernel.h"
#include "orvkernelloaderloadpolicy.h"
#include "orvlazyregistrationkernel.h"
#include "orvnullregistrationkernel.h"
#include "orvprecachedregistrationkernel.h"
#include "orvregistration.h"
#include "orvregistrationfilereader.h"
#include "orvregistrationtesthelpers.h"
#include "vexoprogramtesthelpers.h"

#include <itkAffineTransform.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvtest;
using orv::io::RegistrationKernelLoadRequest;

namespace
{
  using Point2 = itk::Point<double, 2>;
  using Point3 = itk::Point<double, 3>;
  using Registration2D = orv::core::Registration<2, 2>;
  using Registration3D = orv::core::Registration<3, 3>;

  /** A matrix-model kernel of dimension D: the matrix row by row, then the offset. */
  std::string MatrixKernel(const std::string &id, unsigned int dimension, const std::vector<double> &values)
  {
    // Row-major input: entry (r, c) is values[r * dimension + c], and the offset starts at
    // values[dimension * dimension]. A 2-D kernel thus needs 6 values, with the offset in
    // values[4] and values[5], and a 3-D kernel needs 12.
    std::ostringstream content;
    // 17 significant digits carry a double through text unchanged. The default of 6 would alter
    // entries such as 2 cos(0.7).
    content.precision(17);
    content << "<Matrix>";
    for (unsigned int r = 0; r < dimension; ++r)
      for (unsigned int c = 0; c < dimension; ++c)
        content << "<Value Row='" << r << "' Column='" << c << "'>" << values[r * dimension + c] << "</Value>";
    content << "</Matrix><Offset>";
    for (unsigned int r = 0; r < dimension; ++r)
      content << "<Value Row='" << r << "'>" << values[dimension * dimension + r] << "</Value>";
    content << "</Offset>";
    return Kernel(id, dimension, dimension, "MatrixModelKernel", content.str());
  }

  /** The structured form of a grid of `points` per axis at spacing 1 from the origin. */
  std::string InverseGrid(unsigned int dimension, double points)
  {
    // The grid has the same number of points on each axis and an identity direction, so 8 points
    // cover the coordinates 0 to 7.
    std::ostringstream grid;
    // This precision also writes 4e9 as 4000000000; the default would give 4e+09.
    grid.precision(17);
    grid << "<InverseFieldRepresentation><Size>";
    for (unsigned int r = 0; r < dimension; ++r)
      grid << "<Value Row='" << r << "'>" << points << "</Value>";
    grid << "</Size><Origin>";
    for (unsigned int r = 0; r < dimension; ++r)
      grid << "<Value Row='" << r << "'>0</Value>";
    grid << "</Origin><Spacing>";
    for (unsigned int r = 0; r < dimension; ++r)
      grid << "<Value Row='" << r << "'>1</Value>";
    grid << "</Spacing><Direction>";
    for (unsigned int r = 0; r < dimension; ++r)
      for (unsigned int c = 0; c < dimension; ++c)
        grid << "<Value Row='" << r << "' Column='" << c << "'>" << (r == c ? 1 : 0) << "</Value>";
    grid << "</Direction></InverseFieldRepresentation>";
    return grid.str();
  }

  // The loader refuses a kernel description without this element, even when the inverse is
  // analytic, so it is the default content of Inverting.
  const std::string UseNoNullPoint = "<UseNullPoint>0</UseNullPoint>";

  // Input and output dimension are equal. To choose another type a caller has to pass the content
  // too, and an empty string then leaves out the null-point element.
  std::string Inverting(const std::string &id, unsigned int dimension, const std::string &content = UseNoNullPoint,
                        const std::string &type = "InvertingKernel")
  {
    return Kernel(id, dimension, dimension, type, content);
  }

  // Runs a registration text through a real file and the registration file reader, so that the
  // order of loading, the lazy preference and relative field paths take part in the test.
  class InvertingKernelTest : public ::testing::Test
  {
  protected:
    // The lazy flag is only a preference: an analytic inverse comes out precached even when it is
    // set. Exceptions of the reader pass through to the caller.
    orv::core::RegistrationBase::Pointer Read(const std::string &xml, bool lazy)
    {
      WriteText(RegistrationFile(), xml);
      auto reader = orv::io::RegistrationFileReader::New();
      reader->setPreferLazyLoading(lazy);
      return reader->read(RegistrationFile().string());
    }

    // For texts whose reading should throw; the result carries the class name and the description
    // of the exception.
    Thrown ReadFails(const std::string &xml, bool lazy)
    {
      return ThrownBy([&] { Read(xml, lazy); });
    }

    // The registration lies in reg and the field in fields, so the path ../fields/f.mha inside the
    // XML leads to the field only when it is resolved from the folder of the registration file.
    fs::path RegistrationFile() const { return m_Folder.Path() / "reg" / "a.xml"; }
    fs::path FieldFile() const { return m_Folder.Path() / "fields" / "f.mha"; }

    vexotest::ScratchFolder m_Folder{"orvio-inverting"};
  };
} // namespace

TEST(InvertingKernelLoader, IsResponsibleForBothKindsOfItsDimensionWithAComplementaryKernel)
{
  // These smart pointers own the kernels, while the cases below hold raw pointers to them. They
  // must therefore outlive the loop.
  const auto null2 = orv::core::NullRegistrationKernel<2, 2>::New();
  const auto null3 = orv::core::NullRegistrationKernel<3, 3>::New();
  struct Case
  {
    const char *name;
    std::string kernel;
    // Null stands for a request made without the kernel of the other direction.
    const orv::core::DimensionlessRegistrationKernelBase *complementary;
    const char *label;
  };
  const Case cases[] = {
    {"2-D inverting kernel", Inverting("direct", 2), null2, "InvertingKernelLoader<2,2>"},
    {"2-D inverting field kernel", Inverting("direct", 2, "", "InvertingFieldKernel"), null2, "InvertingKernelLoader<2,2>"},
    {"3-D inverting field kernel", Inverting("direct", 3, "", "InvertingFieldKernel"), null3, "InvertingKernelLoader<3,3>"},
    // The complementary kernel's type is examined only by loadKernel.
    {"2-D element, 3-D complementary kernel", Inverting("direct", 2), null3, "InvertingKernelLoader<2,2>"},
    {"without complementary kernel", Inverting("direct", 3), nullptr, "none"},
    {"from 2 to 3", Kernel("direct", 2, 3, "InvertingKernel"), null2, "none"},
    {"kind in lower case", Inverting("direct", 2, "", "invertingKernel"), null2, "none"},
  };
  for (const Case &c : cases)
  {
    // A null result means that no loader on the stack feels responsible; it is compared as "none".
    const auto *loader = orv::io::LoaderStack::findProvider(RegistrationKernelLoadRequest(Xml(c.kernel), false, c.complementary));
    EXPECT_EQ(c.label, loader != nullptr ? loader->getProviderLabel() : "none") << c.name;
  }
  // The extra parentheses keep the comma in <3, 3> from splitting the macro's arguments.
  EXPECT_EQ("InvertingKernelLoader, InputDimension: 3, OutputDimension: 3.",
            (orv::io::InvertingKernelLoader<3, 3>::New()->getProviderSummary()));
}

TEST(InvertingKernelLoader, RefusesWhatItCannotInvert)
{
  // The loader is called directly and not looked up on the stack, so its own checks are reached
  // even for a request it is not responsible for.
  auto loader = orv::io::InvertingKernelLoader<2, 2>::New();
  // The prefix is made from this very loader object, so the same instance has to do the loading
  // below.
  const std::string prefix = ThrowPrefix("InvertingKernelLoader", loader.GetPointer());
  const auto null3 = orv::core::NullRegistrationKernel<3, 3>::New();
  // A new affine transform is the identity, which has an inverse. With this kernel as the
  // complementary one, a failure comes from the description of the inverting kernel and not from
  // the inversion.
  const auto identity = orv::core::PreCachedRegistrationKernel<2, 2>::New();
  identity->setTransformModel(itk::AffineTransform<double, 2>::New());
  struct Case
  {
    const char *name;
    std::string kernel;
    const orv::core::DimensionlessRegistrationKernelBase *complementary;
    std::string description;
  };
  // The 3-D complementary kernel passes the check of responsibility in the test above and is
  // refused here. The last case has its null-point element, so loading gets as far as the grid,
  // where Size has 0 of the 2 values needed.
  const Case cases[] = {
    {"no complementary kernel", Inverting("direct", 2), nullptr, prefix + "Error: cannot load kernel. Reason: cannot handle request."},
    {"3-D complementary kernel", Inverting("direct", 2), null3,
     prefix + "Error: cannot load kernel. Reason: complementary/source kernel has not the correct dimensionality."},
    // Also where the inverse is analytic.
    {"no null-point usage", Inverting("direct", 2, ""), identity,
     prefix + "Error. Cannot load kernel. Field kernel description has no null vector usage information."},
    {"inverse grid with an empty size", Inverting("direct", 2, UseNoNullPoint + "<InverseFieldRepresentation><Size/></InverseFieldRepresentation>"),
     identity, "Exception: Error: convert structured data into VolumeSize. Reason: Wrong number of sub elements. Expected: 2; found: 0"},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ThrownBy([&] { loader->loadKernel(RegistrationKernelLoadRequest(Xml(c.kernel), true, c.complementary)); });
    EXPECT_EQ(c.description, thrown.description) << c.name;
  }
}

TEST_F(InvertingKernelTest, ADirectInversionOfAMatrixKernelMapsEveryPointBack)
{
  const double c = std::cos(0.7), s = std::sin(0.7);
  // The matrix is a rotation by 0.7 after a scaling of x by 2. Its determinant is 2 (c * c + s *
  // s) = 2, so an analytic inverse exists.
  const auto registration2 = Read(RegistrationXml(Inverting("direct", 2) + MatrixKernel("inverse", 2, {2 * c, -s, 2 * s, c, 4.5, -3})), false);
  const auto &typed2 = dynamic_cast<const Registration2D &>(*registration2);
  // The inverse is a ready transform in an ordinary precached kernel, not an
  // InvertingRegistrationKernel that computes it later.
  EXPECT_STREQ("PreCachedRegistrationKernel", typed2.getDirectKernel()->GetNameOfClass());
  for (const Point2 &x : {P(0, 0), P(10, -4), P(-250.5, 31)})
  {
    Point2 y, back;
    // The moving point goes through the direct kernel, the computed inverse, and the result
    // returns through the stored matrix kernel. An error in the inverse shows as a distance from
    // x.
    ASSERT_TRUE(typed2.mapMovingPoint(x, y));
    ASSERT_TRUE(typed2.mapTargetPoint(y, back));
    EXPECT_NEAR(0.0, back.EuclideanDistanceTo(x), 1e-12) << x;
  }

  // An inverse field representation is not needed and not used for an analytic inverse.
  const auto registration3 = Read(
    RegistrationXml(Inverting("direct", 3, UseNoNullPoint + InverseGrid(3, 4)) + MatrixKernel("inverse", 3, {1, 0.2, 0, 0, 3, 0, 0.1, 0, 0.5, 1, 2, 3})), true);
  // The determinant of this matrix is 1 * 3 * 0.5 = 1.5, so it is inverted analytically as well.
  // The lazy preference and the grid in the description leave the type of the kernel unchanged.
  const auto &typed3 = dynamic_cast<const Registration3D &>(*registration3);
  EXPECT_STREQ("PreCachedRegistrationKernel", typed3.getDirectKernel()->GetNameOfClass());
  // The point copies the three coordinates, so the temporary vector may go at the end of this
  // statement.
  const Point3 x(std::vector<double>{7, -2, 40}.data());
  Point3 y, back;
  ASSERT_TRUE(typed3.mapMovingPoint(x, y));
  ASSERT_TRUE(typed3.mapTargetPoint(y, back));
  EXPECT_NEAR(0.0, back.EuclideanDistanceTo(x), 1e-12);
}

TEST_F(InvertingKernelTest, FailuresOfTheInversionSurfaceWhileReading)
{
  // The second row is twice the first: 1 * 4 - 2 * 2 = 0, so there is no analytic inverse.
  const std::string singular = MatrixKernel("inverse", 2, {1, 2, 2, 4, 0, 0});
  struct Case
  {
    const char *name;
    std::string xml;
    bool lazy;
    std::string className;
    // The description is compared up to the opening bracket and again from the closing one; what
    // stands between them is left out of the comparison.
    std::string start;
    std::string end;
  };
  // Two inverting kernels wait for each other, so neither can serve as the complementary kernel of
  // the other. The first and the last case fail although lazy loading is preferred: a missing
  // loader and a missing grid are reported while reading, not at the first mapping.
  const Case cases[] = {
    {"both kernels inverting", RegistrationXml(Inverting("direct", 2) + Inverting("inverse", 2)), true, "orv::MissingProviderException",
     "Exception: RegistrationFileReader(", "): No responsible loader available for given inverse request. Request:Data: Element ("},
    {"a null kernel, eagerly", RegistrationXml(Inverting("direct", 2) + Kernel("inverse", 2, 2, "NullRegistrationKernel")), false,
     "orv::ExceptionObject", "Exception: NullRegistrationKernel(",
     "): Error. Cannot precompute kernel/field. NullRegistrationKernel is not a valid Kernel and cannot be precomputed."},
    {"a singular matrix without inverse grid", RegistrationXml(Inverting("direct", 2) + singular), true, "orv::ServiceException",
     "Exception: DefaultKernelInverter(", "): Error: cannot invert kernel. Reason: pInverseFieldRepresentation not present."},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ReadFails(c.xml, c.lazy);
    EXPECT_EQ(c.className, thrown.className) << c.name;
    EXPECT_TRUE(StartsWith(thrown.description, c.start)) << c.name << ": " << thrown.description;
    // Despite its name, end may be followed by more text; it only has to occur somewhere in the
    // description.
    EXPECT_NE(std::string::npos, thrown.description.find(c.end)) << c.name << ": " << thrown.description;
  }

  // With the lazy preference the null kernel is not precomputed: its inverse is a new null kernel.
  const auto registration = Read(RegistrationXml(Inverting("direct", 2) + Kernel("inverse", 2, 2, "NullRegistrationKernel")), true);
  const auto &typed = dynamic_cast<const Registration2D &>(*registration);
  EXPECT_STREQ("NullRegistrationKernel", typed.getDirectKernel()->GetNameOfClass());
  // Different addresses show that the direct kernel is an object of its own and not the inverse
  // kernel handed back.
  EXPECT_NE(static_cast<const void *>(typed.getDirectKernel()), static_cast<const void *>(typed.getInverseKernel()));
}

// 2 x 4 * 10^9 x 4 * 10^9 grid points x 2 components x 8 bytes: 5.12 * 10^20 bytes.
TEST_F(InvertingKernelTest, AnInverseGridNeedingMoreThanTheMachinesMemoryIsRefusedAtLoad)
{
  // The matrix is singular, so the inverse has to be computed on the grid and its size matters.
  // With an invertible matrix the grid would not be used.
  const std::string xml = RegistrationXml(Inverting("direct", 2, UseNoNullPoint + InverseGrid(2, 4e9)) + MatrixKernel("inverse", 2, {1, 2, 2, 4, 0, 0}));
  // The lazy preference must not put the refusal off until the first mapping.
  for (const bool lazy : {true, false})
  {
    const Thrown thrown = ReadFails(xml, lazy);
    EXPECT_EQ("orv::ServiceException", thrown.className) << lazy;
    // The loader itself refuses, whereas a missing grid is reported by DefaultKernelInverter.
    EXPECT_TRUE(StartsWith(thrown.description, "Exception: InvertingKernelLoader(")) << thrown.description;
    // The number is far above the largest 64-bit integer, about 1.8 * 10^19. It appears in full,
    // neither wrapped around nor in exponent form.
    EXPECT_NE(std::string::npos, thrown.description.find("): Error: cannot load kernel. Reason: inverting a field on the inverse field "
                                                        "representation needs 512000000000000000000 bytes, more than the machine's memory of "))
      << thrown.description;
  }
}

TEST_F(InvertingKernelTest, AnInvertedFieldIsComputedAtLoadOrAtFirstUse)
{
  WriteShiftField<2>(FieldFile(), 8); // every point moves by (1, 2)
  const std::string field = FieldKernel("inverse", 2, "../fields/f.mha");
  // Unlike a matrix, a field has no analytic inverse here, so the grid is required.
  const Thrown withoutGrid = ReadFails(RegistrationXml(Inverting("direct", 2, UseNoNullPoint, "InvertingFieldKernel") + field), false);
  EXPECT_NE(std::string::npos, withoutGrid.description.find("): Error: cannot invert kernel. Reason: pInverseFieldRepresentation not present."))
    << withoutGrid.description;

  // The grid covers 0 to 7 on both axes, so the point (5, 5) mapped below lies inside it.
  const std::string xml = RegistrationXml(Inverting("direct", 2, UseNoNullPoint + InverseGrid(2, 8), "InvertingFieldKernel") + field);
  for (const bool lazy : {false, true})
  {
    const auto registration = Read(xml, lazy);
    const auto &typed = dynamic_cast<const Registration2D &>(*registration);
    // The reference points into the registration, which has to stay alive as long as it is used.
    const auto &direct = dynamic_cast<const orv::core::InvertingRegistrationKernel<2, 2> &>(*typed.getDirectKernel());
    // This has to be checked before the first mapping, because the mapping makes a lazy kernel
    // compute its transform.
    EXPECT_EQ(!lazy, direct.hasTransform()) << lazy;
    // Building the inverse asked the field kernel for its model: its field is read, lazily or not.
    using FieldKernelType = orv::core::RegistrationKernel<2, 2>;
    EXPECT_TRUE(dynamic_cast<const FieldKernelType &>(*typed.getInverseKernel()).hasTransform()) << lazy;
    // The inverting kernel refers to the same object that the registration holds as its inverse
    // kernel, not to a copy.
    EXPECT_EQ(typed.getInverseKernel(), direct.GetSourceKernel());
    Point2 out;
    ASSERT_TRUE(typed.mapMovingPoint(P(5, 5), out));
    // The stored field moves a point by (1, 2), so its inverse takes (5, 5) to (5 - 1, 5 - 2) =
    // (4, 3).
    EXPECT_NEAR(0.0, out.EuclideanDistanceTo(P(4, 3)), 1e-12) << lazy;
    // In the lazy pass the transform was absent after reading, so the mapping above has computed
    // it and the kernel has kept it.
    EXPECT_TRUE(direct.hasTransform());
  }
}
