/*
 * Checks how displacement-field kernels get from a registration file to a working mapping. Most
 * tests write a registration file and field files to a scratch folder, read them back with or
 * without lazy loading, and map points through the result; others call the loader or the file
 * functor directly with a single kernel element. The tests rely on when a file is touched: they
 * cut, restore or delete field data between loading and mapping to show which step reads it. The
 * last ones cover the functor's settings and the grid taken from image headers.
 */
#include "orvkernelinstances.h"
#include "orvfieldbyfileloadfunctor.h"
#include "orvfieldkernelloader.h"
#include "orvlazyfilefieldkernelloader.h"
#include "orvlazyregistrationkernel.h"
#include "orvlogbook.h"
#include "orvprecachedregistrationkernel.h"
#include "orvregistration.h"
#include "orvregistrationfilereader.h"
#include "orvregistrationtesthelpers.h"
#include "orvsdxmlfilereader.h"
#include "vexoprogramtesthelpers.h"

#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvtest;
using orv::io::RegistrationKernelLoadRequest;

namespace
{
  using Point2 = itk::Point<double, 2>;
  using Point3 = itk::Point<double, 3>;
  using Registration3D = orv::core::Registration<3, 3>;

  // GoogleTest builds a new fixture for each test, so each gets its own scratch folder and no
  // field file carries over from one test to the next.
  class FieldKernelTest : public ::testing::Test
  {
  protected:
    /** Reads a registration file written to reg/a.xml. */
    orv::core::RegistrationBase::Pointer Read(const std::string &xml, bool lazy)
    {
      // The text is written to the same path each time, so a second Read in one test replaces the
      // first registration file. The reader needs a real file because relative field paths are
      // resolved against its folder.
      WriteText(RegistrationFile(), xml);
      auto reader = orv::io::RegistrationFileReader::New();
      reader->setPreferLazyLoading(lazy);
      return reader->read(RegistrationFile().string());
    }

    fs::path RegistrationFile() const { return m_Folder.Path() / "reg" / "a.xml"; }

    /** The direct kernel of a 3-D registration. */
    static const orv::core::RegistrationKernelBase<3, 3> &DirectKernel(const orv::core::RegistrationBase &registration)
    {
      return *dynamic_cast<const Registration3D &>(registration).getDirectKernel();
    }

    vexotest::ScratchFolder m_Folder{"orvio-fields"};
  };

  /** A raw MetaImage header of a 4 x 4 x 4 field of 3-D double vectors, its data in `data`. */
  std::string FieldHeader(const std::string &data)
  {
    // Header and voxels are kept in separate files so that a test can damage the data while the
    // header stays readable. The data name is relative to the header's own folder.
    return "ObjectType = Image\nNDims = 3\nDimSize = 4 4 4\nElementSpacing = 1 1 1\nOffset = 0 0 0\nElementNumberOfChannels = 3\n"
           "ElementType = MET_DOUBLE\nElementDataFile = " +
           data + "\n";
  }

  /** 64 vectors of (1, 2, 3). */
  std::string FieldData()
  {
    // The doubles are written as raw bytes in the machine's own order: 64 vectors of 3 doubles
    // make 1536 bytes. Tests that cut this to 100 bytes leave only four whole vectors.
    std::string bytes;
    for (int i = 0; i < 64; ++i)
      for (const double value : {1.0, 2.0, 3.0})
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return bytes;
  }
} // namespace

TEST_F(FieldKernelTest, ARelativeFieldPathIsResolvedInTheRegistrationFilesFolder)
{
  WriteText(RegistrationFile(), RegistrationXml(FieldKernel("direct", 2, "../fields/./f.mha")));
  const auto fromFile = orv::structuredData::XMLFileReader::New()->read(RegistrationFile().string());
  // The request must carry the element as parsed from the file, since the loader can learn the
  // registration file's folder only through it. The same element parsed from a string gives a
  // different path below.
  const RegistrationKernelLoadRequest request(fromFile->getSubElement(0)->getSubElement(0), true, nullptr);
  auto loader = orv::io::LazyFileFieldKernelLoader<2, 2>::New();
  // The field file is never created in this test. weakly_canonical accepts that and still removes
  // the dots, so reg/../fields/./f.mha becomes fields/f.mha.
  EXPECT_EQ(fs::weakly_canonical(m_Folder.Path() / "fields" / "f.mha").string(), loader->getFilePath(request));

  // Read from a string, the text stays as it is; an absolute path is the same file either way.
  const RegistrationKernelLoadRequest fromString(Xml(FieldKernel("direct", 2, "../fields/f.mha")), true, nullptr);
  EXPECT_EQ("../fields/f.mha", loader->getFilePath(fromString));
  const std::string absolute = (m_Folder.Path() / "fields" / "f.mha").string();
  WriteText(RegistrationFile(), RegistrationXml(FieldKernel("direct", 2, absolute)));
  const auto absoluteFromFile = orv::structuredData::XMLFileReader::New()->read(RegistrationFile().string());
  EXPECT_EQ(absolute, loader->getFilePath(RegistrationKernelLoadRequest(absoluteFromFile->getSubElement(0)->getSubElement(0), true, nullptr)));
  EXPECT_EQ(absolute, loader->getFilePath(RegistrationKernelLoadRequest(Xml(FieldKernel("direct", 2, absolute)), true, nullptr)));
}

TEST_F(FieldKernelTest, ALazyKernelReadsTheHeaderAtLoadAndTheVoxelsAtFirstUse)
{
  const fs::path fields = m_Folder.Path() / "fields";
  WriteText(fields / "f.mhd", FieldHeader("f.raw"));
  WriteText(fields / "f.raw", FieldData());
  const auto registration = Read(RegistrationXml(FieldKernel("direct", 3, "../fields/f.mhd") + IdentityKernel("inverse", 3)), true);
  // The cast to the lazy class is a check too: it throws if the reader ignored the preference and
  // built another kind of kernel.
  const auto &kernel = dynamic_cast<const orv::core::LazyRegistrationKernel<3, 3> &>(DirectKernel(*registration));
  EXPECT_FALSE(kernel.hasTransform());
  // The grid comes from the header: 4 voxels of spacing 1 per axis.
  ASSERT_TRUE(kernel.isRepresentationLimited());
  EXPECT_EQ(4.0, kernel.getLargestPossibleRepresentation()->getSize()[2]);
  // Only the direct kernel is limited by a field; the inverse is an identity and covers all of
  // space. The registration must therefore report a limit on the moving side alone.
  EXPECT_TRUE(registration->isMovingRepresentationLimited());
  EXPECT_FALSE(registration->isTargetRepresentationLimited());

  // The voxels are read at the first mapping: cut short by then, they fail it.
  WriteText(fields / "f.raw", FieldData().substr(0, 100));
  Point3 out;
  const Thrown thrown = ThrownBy([&] { kernel.doMapPoint(Point3(1.0), out); });
  EXPECT_TRUE(StartsWith(thrown.description, "Error in FieldByFileLoadFunctor while loading field. File name: " + (fields / "f.mhd").string()))
    << thrown.description;
  // A failed read must not leave a half-built transform behind. As the kernel still has none, the
  // next mapping tries again, and it succeeds once the data is restored: (1, 1, 1) + (1, 2, 3) =
  // (2, 3, 4).
  EXPECT_FALSE(kernel.hasTransform());

  WriteText(fields / "f.raw", FieldData());
  ASSERT_TRUE(kernel.doMapPoint(Point3(1.0), out));
  EXPECT_EQ(Point3(std::vector<double>{2, 3, 4}.data()), out);
}

TEST_F(FieldKernelTest, AnEagerKernelReadsTheWholeFieldAtLoad)
{
  const fs::path fields = m_Folder.Path() / "fields";
  WriteText(fields / "f.mhd", FieldHeader("f.raw"));
  WriteText(fields / "f.raw", FieldData().substr(0, 100));
  // The same cut data that a lazy kernel notices at its first mapping must fail here inside Read,
  // before any point is mapped.
  const Thrown cut = ThrownBy([&] { Read(RegistrationXml(FieldKernel("direct", 3, "../fields/f.mhd") + IdentityKernel("inverse", 3)), false); });
  EXPECT_TRUE(StartsWith(cut.description, "Error in FieldByFileLoadFunctor while loading field. File name: ")) << cut.description;

  WriteText(fields / "f.raw", FieldData());
  const auto registration = Read(RegistrationXml(FieldKernel("direct", 3, "../fields/f.mhd") + IdentityKernel("inverse", 3)), false);
  const auto &kernel = dynamic_cast<const orv::core::PreCachedRegistrationKernel<3, 3> &>(DirectKernel(*registration));
  EXPECT_TRUE(kernel.hasTransform());
  // With the files gone, the mapping below can only work from memory, so a correct result shows
  // that nothing is left to be read.
  fs::remove_all(fields);
  Point3 out;
  ASSERT_TRUE(kernel.doMapPoint(Point3(0.5), out));
  EXPECT_EQ(Point3(std::vector<double>{1.5, 2.5, 3.5}.data()), out);
}

TEST_F(FieldKernelTest, ConcurrentMappingsThroughALazyKernelReadTheFieldOnce)
{
  WriteShiftField<3>(m_Folder.Path() / "fields" / "f.mha");
  const auto registration = Read(RegistrationXml(FieldKernel("direct", 3, "../fields/f.mha") + IdentityKernel("inverse", 3)), true);
  const auto &typed = dynamic_cast<const Registration3D &>(*registration);
  auto output = CapturingLogOutput::New();
  // The capturing output has to be in place before the threads start, because the message that is
  // counted below is logged during the first mapping.
  orv::core::Logbook::addAdditionalLogOutput(output);
  std::atomic<int> mapped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
      {
        Point3 out;
        // The && gives a bool, so each correct mapping adds exactly 1 to the atomic counter.
        // Testing the value as well as the return flag catches a thread that maps through a field
        // which is not complete yet.
        mapped += typed.mapMovingPoint(Point3(1.0), out) && out[2] == 4.0;
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(4000, mapped.load());
  // The log is flushed before counting, so that no entry still pending is missed. One entry for
  // 4000 mappings means that the threads racing for the first use shared a single load.
  orv::core::Logbook::flush();
  int generations = 0;
  for (const std::string &entry : output->Entries())
    generations += entry.find("Lazy field kernel needs to generate the field") != std::string::npos;
  EXPECT_EQ(1, generations);
}

TEST_F(FieldKernelTest, NullPointSettingsOfAFieldKernelElement)
{
  struct Case
  {
    const char *name;
    std::string settings;
    bool usage;
    Point2 point;
  };
  // Only the text "false", in any case of the two spellings shown, turns the usage off; other
  // texts such as "no" turn it on. The newer-looking element takes precedence over its counterpart
  // even when it stands second. Without given coordinates the point is the origin.
  const Case cases[] = {
    {"UseNullPoint wins", "<UseNullVector>true</UseNullVector><UseNullPoint>false</UseNullPoint>", false, P(0, 0)},
    {"no is on", "<UseNullVector>no</UseNullVector>", true, P(0, 0)},
    {"the empty text is on", "<UseNullPoint></UseNullPoint>", true, P(0, 0)},
    {"FALSE is off", "<UseNullPoint>FALSE</UseNullPoint>", false, P(0, 0)},
    {"NullVector without NullPoint", "<UseNullPoint>1</UseNullPoint><NullVector><Value Row='0'>-1</Value><Value Row='1'>-2</Value></NullVector>",
     true, P(-1, -2)},
    {"NullPoint before NullVector",
     "<UseNullPoint>0</UseNullPoint><NullVector><Value Row='0'>-1</Value><Value Row='1'>-2</Value></NullVector>"
     "<NullPoint><Value Row='1'>5</Value><Value Row='0'>6</Value></NullPoint>",
     false, P(6, 5)},
  };
  auto loader = orv::io::FieldKernelLoader<2, 2>::New();
  for (const Case &c : cases)
  {
    // Starts from 99 so that an expected (0, 0) proves that the loader wrote the point. It is
    // filled in even where the usage is off, as the last row shows with (6, 5); there the Row
    // attribute, not the order of the values, decides the axis.
    Point2 point(99.0);
    EXPECT_EQ(c.usage, loader->hasNullPoint(RegistrationKernelLoadRequest(Xml(FieldKernel("d", 2, "f.mha", c.settings)), false, nullptr), point))
      << c.name;
    EXPECT_EQ(c.point, point) << c.name;
  }
  Point2 point;
  // A null point with one value for two dimensions is refused and not padded with zeros, since a
  // half-given marker would silently match the wrong places.
  const Thrown thrown = ThrownBy([&] {
    loader->hasNullPoint(RegistrationKernelLoadRequest(Xml(FieldKernel("d", 2, "f.mha", "<UseNullPoint>1</UseNullPoint><NullPoint><Value Row='0'>1</Value></NullPoint>")),
                                                       false, nullptr),
                         point);
  });
  EXPECT_EQ("orv::ServiceException", thrown.className);
  EXPECT_EQ(ThrowPrefix("FieldKernelLoader", loader.GetPointer()) +
              "Exception: Error: convert structured data into itk fixed array. Reason: matrix has wrong number of elements. Expected: 2; found: 1",
            thrown.description);
}

TEST_F(FieldKernelTest, AFieldKernelWithANullPointMapsMarkedPlacesToNothing)
{
  // A 2-D field that shifts by (1, 1) but holds the null vector (0, 0) at (2, 2).
  const fs::path file = m_Folder.Path() / "reg" / "f.mha";
  // The one-argument vector constructor sets both components, so 0.0 gives the marker (0, 0) and
  // 1.0 the shift (1, 1).
  WriteField<2>(file, 5, [](const itk::Index<2> &index) { return itk::Vector<double, 2>(index[0] == 2 && index[1] == 2 ? 0.0 : 1.0); });
  const std::string settings = "<UseNullPoint>1</UseNullPoint><NullPoint><Value Row='0'>0</Value><Value Row='1'>0</Value></NullPoint>";
  // Lazy and eager kernels take different ways to the field but must agree on the null point, so
  // both run through the same cases.
  for (const bool lazy : {true, false})
  {
    const auto registration = Read(RegistrationXml(FieldKernel("direct", 2, "f.mha", settings) + IdentityKernel("inverse", 2)), lazy);
    const auto &typed = dynamic_cast<const orv::core::Registration<2, 2> &>(*registration);
    struct Case
    {
      Point2 in;
      bool mapped;
      Point2 out;
    };
    // (2.5, 2) draws on the marker: the null-vector-aware interpolation gives the marker, not (0.5, 0.5).
    const Case cases[] = {{P(0, 0), true, P(1, 1)}, {P(2, 2), false, P(0, 0)}, {P(2.5, 2), false, P(0, 0)}, {P(3, 2), true, P(4, 3)}, {P(9, 9), false, P(0, 0)}};
    for (const Case &c : cases)
    {
      Point2 out;
      EXPECT_EQ(c.mapped, typed.mapMovingPoint(c.in, out)) << "lazy " << lazy << " at " << c.in;
      EXPECT_EQ(c.out, out) << "lazy " << lazy << " at " << c.in;
    }
  }
}

TEST_F(FieldKernelTest, TheFunctorGivesItsNullSettingsToTransformAndInterpolator)
{
  const fs::path file = m_Folder.Path() / "f.mha";
  WriteShiftField<2>(file);
  // The functor is given no field representation: the grid comes from the file, so null is
  // accepted here.
  auto functor = orv::core::functors::FieldByFileLoadFunctor<2, 2>::New(file.string(), nullptr);
  functor->SetNullPointUsage(true);
  functor->SetNullPoint(P(0, 0));
  const auto transform = functor->generateTransform();
  EXPECT_TRUE(transform->GetUseNullPoint());
  EXPECT_EQ(P(0, 0), transform->GetNullPoint());
  using Interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<itk::Image<itk::Vector<double, 2>, 2>, double>;
  const auto *interpolator = dynamic_cast<const Interpolator *>(transform->GetInterpolator());
  ASSERT_NE(nullptr, interpolator);
  EXPECT_TRUE(interpolator->UseNullVector);
  EXPECT_EQ(0.0, interpolator->NullVector[1]);
  // Every call reads the file anew.
  EXPECT_NE(transform->GetDisplacementField(), functor->generateTransform()->GetDisplacementField());

  // The new functor keeps the file path but starts with the default null settings, like the
  // inversion functors. The smart pointer must stay in scope, because the cast below holds no
  // reference.
  const itk::LightObject::Pointer anotherObject = functor->CreateAnother();
  const auto *another = dynamic_cast<orv::core::functors::FieldByFileLoadFunctor<2, 2> *>(anotherObject.GetPointer());
  ASSERT_NE(nullptr, another);
  EXPECT_EQ(file.string(), another->getFieldFilePath());
  EXPECT_FALSE(another->GetNullPointUsage());
  EXPECT_EQ(std::numeric_limits<double>::lowest(), another->GetNullPoint()[0]);

  const std::string missing = (m_Folder.Path() / "missing.mha").string();
  const Thrown thrown = ThrownBy([&] { orv::core::functors::FieldByFileLoadFunctor<2, 2>::New(missing, nullptr)->generateTransform(); });
  EXPECT_TRUE(StartsWith(thrown.description, "Error in FieldByFileLoadFunctor while loading field. File name: " + missing + ". Description: "))
    << thrown.description;
}

TEST_F(FieldKernelTest, TheGridOfAFieldFileComesFromItsHeader)
{
  WriteShiftField<3>(m_Folder.Path() / "f3.mha", 2);
  // A 3-D file is asked for as a 2-D grid. This has to be an error of its own kind, with both
  // dimensions named, and must not yield a grid that drops the last axis.
  const Thrown thrown = ThrownBy([&] { orv::core::createFieldRepresentationOfMetaImageFile<2>((m_Folder.Path() / "f3.mha").string()); });
  EXPECT_EQ("orv::DimRepresentationException", thrown.className);
  EXPECT_EQ("Exception: Cannot create field description. Invalid dimensionality. Dimension of meta image: 3; expected Dimension: 2",
            thrown.description);

  // A scalar image of the right dimension gives its grid.
  using Scalar = itk::Image<short, 2>;
  auto scalar = Scalar::New();
  Scalar::RegionType region;
  // Size and spacing differ per axis, so a swap would show: 100 points at 0.5 give a size of 50,
  // and 50 points at 2 give 100. The descriptor holds physical sizes, not voxel counts.
  region.SetSize({{100, 50}});
  scalar->SetRegions(region);
  const double spacing[2] = {0.5, 2.0};
  scalar->SetSpacing(spacing);
  scalar->Allocate();
  scalar->FillBuffer(0);
  auto writer = itk::ImageFileWriter<Scalar>::New();
  writer->SetInput(scalar);
  writer->SetFileName((m_Folder.Path() / "s.mha").string());
  writer->Update();
  const auto descriptor = orv::core::createFieldRepresentationOfMetaImageFile<2>((m_Folder.Path() / "s.mha").string());
  EXPECT_EQ(50.0, descriptor->getSize()[0]);
  EXPECT_EQ(100.0, descriptor->getSize()[1]);
  EXPECT_EQ(2.0, descriptor->getSpacing()[1]);

  const Thrown none = ThrownBy([&] { orv::core::createFieldRepresentationOfMetaImageFile<2>((m_Folder.Path() / "none.mha").string()); });
  EXPECT_EQ("ImageFileReaderException", none.className);
  EXPECT_EQ("The file doesn't exist. Cannot create field description.\nFilename = " + (m_Folder.Path() / "none.mha").string(), none.description);
  // This file exists but is no image, so it gets past the check for a missing file and has to be
  // refused with a different message.
  WriteText(m_Folder.Path() / "text.xyz", "no image");
  const Thrown unknown = ThrownBy([&] { orv::core::createFieldRepresentationOfMetaImageFile<2>((m_Folder.Path() / "text.xyz").string()); });
  EXPECT_EQ("Cannot create field description. No image io available for field file.\nFilename = " + (m_Folder.Path() / "text.xyz").string(),
            unknown.description);
}
