/*
 * Writes small registration documents as strings into a scratch folder, reads them back from disk
 * and checks either the resulting registration or the exception. Text goes through the fixture's
 * `Read`, which stores it, makes a new reader and hands back a base-class pointer that the tests
 * cast to the dimensions they expect. Accepted documents are checked by mapping points and
 * comparing tags. Refused ones run inside `ThrownBy`, which turns the exception into a class name
 * and a description that tables of cases compare. Named pipes need extra care, since opening one
 * can block the test.
 */
#include "orvkernelinstances.h"
#include "orvregistration.h"
#include "orvregistrationfilereader.h"
#include "orvregistrationtesthelpers.h"
#include "vexohostilefiles.h"
#include "vexoprogramtesthelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

using namespace orvtest;
using orv::io::RegistrationFileReader;

namespace
{
  using Registration2D = orv::core::Registration<2, 2>;
  using Point2 = itk::Point<double, 2>;

  // Row by row, as `Matrix2D` reads element (r, c) from index 2 * r + c.
  const double Identity[4] = {1, 0, 0, 1};
  const double NoShift[2] = {0, 0};

  /** A 2-D registration file whose inverse kernel is the identity and whose direct kernel the given one. */
  std::string WithIdentityInverse(const std::string &direct) { return RegistrationXml(direct + IdentityKernel("inverse", 2)); }

  /** The matrix element of a 2-D kernel with the given "Value" entries. */
  std::string MatrixKernelWith(const std::string &values)
  {
    // The entries go in verbatim, so a case can reorder, repeat, omit or misname them. The offset
    // is a valid zero one, which leaves the matrix as the sole cause of an error.
    return Kernel("direct", 2, 2, "MatrixModelKernel",
                  "<Matrix>" + values + "</Matrix><Offset><Value Row='0'>0</Value><Value Row='1'>0</Value></Offset>");
  }

  // Stops at the bracket because an object address follows, which differs between runs. The tests
  // therefore compare the start and the end of a description and leave the middle open.
  const std::string Loader = "MatrixModelBasedKernelLoader(";
  // The inner exception's text, which the loader's own message carries at its end; the cases
  // append the specific reason to it.
  const std::string MatrixReason = "Exception: Error: convert structured data into itk matrix. Reason: ";

  // GoogleTest makes a new fixture object for each test, so files left by one test are not seen by
  // another.
  class RegistrationFileReaderTest : public ::testing::Test
  {
  protected:
    // Exceptions of the reader pass through to the caller, which is what the `ThrownBy` tests rely
    // on. A repeated call overwrites the same file, so only the latest document is on disk.
    RegistrationFileReader::RegistrationPointer Read(const std::string &xml, bool lazy = true)
    {
      // The subfolder matters for field kernels: a bare field name such as "scalar.mha" is
      // expected to be found beside the registration file, in "reg".
      const fs::path file = m_Folder.Path() / "reg" / "a.xml";
      WriteText(file, xml);
      auto reader = RegistrationFileReader::New();
      reader->setPreferLazyLoading(lazy);
      return reader->read(file.string());
    }

    vexotest::ScratchFolder m_Folder{"orvio-reader"};
  };
} // namespace

TEST_F(RegistrationFileReaderTest, MatrixKernelsMapWithRowAsTheOutputCoordinate)
{
  const double shift[2] = {5, -3};
  // Element (0, 1) is 2, so (1, 2) maps to (1 + 2 * 2, 2) = (5, 2). With rows and columns swapped
  // it would map to (1, 2 * 1 + 2) = (1, 4), so the asymmetric matrix tells the two readings
  // apart.
  const double skew[4] = {1, 2, 0, 1};
  struct Case
  {
    const char *name;
    std::string direct;
    Point2 image; // of (1, 2)
  };
  // The last case lists the same matrix backwards. Taken by position, its values 1, 0, 2, 1 would
  // give (1, 4); the expected (5, 2) holds only if the Row and Column attributes place each value.
  const Case cases[] = {
    {"identity and offset (5, -3)", Matrix2D("direct", Identity, shift), P(6, -1)},
    {"(0, 1) = 2", Matrix2D("direct", skew, NoShift), P(5, 2)},
    {"(0, 1) = 2, values reversed",
     MatrixKernelWith("<Value Row='1' Column='1'>1</Value><Value Row='1' Column='0'>0</Value><Value Row='0' Column='1'>2</Value>"
                      "<Value Row='0' Column='0'>1</Value>"),
     P(5, 2)},
  };
  for (const Case &c : cases)
  {
    const auto registration = Read(WithIdentityInverse(c.direct));
    // The dimensions come from the document at run time, so the reader returns a base pointer and
    // the cast proves which instantiation it made. The assertion after it must be fatal, because
    // the pointer is dereferenced next.
    const auto *typed = dynamic_cast<const Registration2D *>(registration.GetPointer());
    ASSERT_NE(nullptr, typed) << c.name;
    Point2 image;
    EXPECT_TRUE(typed->mapMovingPoint(P(1, 2), image)) << c.name;
    EXPECT_EQ(c.image, image) << c.name;
    // The way back uses the inverse kernel of the document, not an inversion of the direct one. It
    // is the identity here, so (1, 2) stays (1, 2) even where the direct kernel shifts.
    Point2 back;
    EXPECT_TRUE(typed->mapTargetPoint(P(1, 2), back)) << c.name;
    EXPECT_EQ(P(1, 2), back) << c.name;
  }
}

TEST_F(RegistrationFileReaderTest, NullKernelsOfUnequalDimensionsMakeARegistrationFrom2To3)
{
  // The inverse kernel stands first, so the kernels have to be told apart by their ID and not by
  // their order. Its dimensions mirror the direct kernel's: 3 to 2 against 2 to 3.
  const auto registration =
    Read(RegistrationXml(Kernel("inverse", 3, 2, "NullRegistrationKernel") + Kernel("direct", 2, 3, "NullRegistrationKernel")));
  EXPECT_EQ(2u, registration->getMovingDimensions());
  EXPECT_EQ(3u, registration->getTargetDimensions());
  const auto *typed = dynamic_cast<const orv::core::Registration<2, 3> *>(registration.GetPointer());
  ASSERT_NE(nullptr, typed);
  // Filled with 4 so that the zero found afterwards must have been written by the mapping, which
  // reports failure and still sets its output.
  itk::Point<double, 3> target(4.0);
  EXPECT_FALSE(typed->mapMovingPoint(P(1, 1), target));
  EXPECT_EQ(0.0, target[2]);
  // Prefilled with 4 for the same reason; the null kernel has to overwrite both coordinates with
  // 0.
  Point2 moving(4.0);
  EXPECT_FALSE(typed->mapTargetPoint(target, moving));
  EXPECT_EQ(P(0, 0), moving);
}

TEST_F(RegistrationFileReaderTest, TagsComeFromTheFirstTagOnAndKeepTheirFirstValue)
{
  const std::string kernels = Matrix2D("direct", Identity, NoShift) + IdentityKernel("inverse", 2);
  // Each extra element tests one rule: "Note" precedes the first tag and is left out, the second
  // "A" does not replace the first, a tag without a Name is skipped, and "Other" counts because it
  // has a Name. The late second direct kernel, of a type no loader knows, must neither replace the
  // first nor cause an error.
  const auto tagged = Read(RegistrationXml("<Note Name='before'>x</Note>" + kernels + Tag("A", "first") + Tag("RegistrationUID", "1.2.3") +
                                           Tag("A", "second") + "<Tag>no name</Tag>" + Kernel("direct", 2, 2, "Unknown") +
                                           "<Other Name='B'>b</Other>"));
  const orv::core::RegistrationBase::TagMapType expected = {{"A", "first"}, {"B", "b"}, {"RegistrationUID", "1.2.3"}};
  EXPECT_EQ(expected, tagged->getTags());
  EXPECT_EQ("1.2.3", tagged->getRegistrationUID());

  // Without the tag the id made at the registration's creation stays; each read makes a new one.
  const auto first = Read(RegistrationXml(kernels));
  const auto second = Read(RegistrationXml(kernels));
  EXPECT_FALSE(first->getRegistrationUID().empty());
  EXPECT_NE(first->getRegistrationUID(), second->getRegistrationUID());
  EXPECT_NE(first.GetPointer(), second.GetPointer());
  // The document holds kernels only, so this single entry does not come from the file.
  EXPECT_EQ(1u, first->getTags().size());
}

TEST_F(RegistrationFileReaderTest, MalformedFilesAreRefusedWithTheirReason)
{
  const std::string reader = "Exception: RegistrationFileReader(";
  struct Case
  {
    const char *name;
    std::string xml;
    const char *className;
    std::string prefix; // of the description, after the address
    std::string text;   // that the description ends with (or holds, for the requests)
  };
  // Each document breaks one rule and is otherwise complete, so the reason cannot come from
  // elsewhere. The repeated entry keeps the count at 4, which gets it past the element count check
  // that the three-value case fails; (0, 1) then appears twice and (1, 0) not at all. Row 2 and
  // row -1 lie on either side of the valid range 0 to 1. The texts are compared character by
  // character, so a reworded message must be changed here too.
  const Case cases[] = {
    {"no direct kernel", RegistrationXml(IdentityKernel("inverse", 2)), "orv::ExceptionObject", reader,
     "Illegal registration file. No direct kernel entry found"},
    {"no inverse kernel", RegistrationXml(IdentityKernel("direct", 2)), "orv::ExceptionObject", reader,
     "Illegal registration file. No inverse kernel entry found"},
    {"unknown direct kernel type", WithIdentityInverse(Kernel("direct", 2, 2, "SplineKernel")), "orv::MissingProviderException", reader,
     "No responsible loader available for given direct request. Request:Data: "},
    {"both kernels inversions",
     RegistrationXml(Kernel("direct", 2, 2, "InvertingKernel") + Kernel("inverse", 2, 2, "InvertingKernel")),
     "orv::MissingProviderException", reader, "No responsible loader available for given inverse request. Request:Data: "},
    {"matrix model from 2 to 3", RegistrationXml(Kernel("direct", 2, 3, "MatrixModelKernel") + Kernel("inverse", 3, 2, "NullRegistrationKernel")),
     "orv::MissingProviderException", reader, "No responsible loader available for given direct request. Request:Data: "},
    {"three values for 2 x 2",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='1' Column='0'>0</Value>")),
     "orv::ServiceException", "Exception: " + Loader, MatrixReason + "matrix has wrong number of elements. Expected: 4; found: 3"},
    {"an Entry",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Entry Row='0' Column='1'>0</Entry><Value Row='1' Column='0'>0</Value>"
                                          "<Value Row='1' Column='1'>1</Value>")),
     "orv::ServiceException", "Exception: " + Loader,
     MatrixReason + "contains wrong sub elements, only \"Value\" os allowed. Wrong sub element tag: Entry"},
    {"row 2",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='2' Column='0'>0</Value>"
                                          "<Value Row='1' Column='1'>1</Value>")),
     "orv::ServiceException", "Exception: " + Loader, MatrixReason + "index out of range. Row: \"2\"; Column: \"0\"; expected indices below 2"},
    {"row -1",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='-1' Column='0'>0</Value>"
                                          "<Value Row='1' Column='1'>1</Value>")),
     "orv::ServiceException", "Exception: " + Loader, MatrixReason + "index out of range. Row: \"-1\"; Column: \"0\"; expected indices below 2"},
    {"a repeated row and column",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='0' Column='1'>0</Value>"
                                          "<Value Row='1' Column='1'>1</Value>")),
     "orv::ServiceException", "Exception: " + Loader, MatrixReason + "entry named twice. Row: 0; Column: 1"},
    {"no Column",
     WithIdentityInverse(MatrixKernelWith("<Value Row='0' Column='0'>1</Value><Value Row='0'>0</Value><Value Row='1' Column='0'>0</Value>"
                                          "<Value Row='1' Column='1'>1</Value>")),
     "orv::ServiceException", "Exception: " + Loader, "Error. Requested attribute does not exist. Attribute name: Column"},
    {"no matrix", WithIdentityInverse(Kernel("direct", 2, 2, "MatrixModelKernel")), "orv::ServiceException", "Exception: " + Loader,
     "Error: cannot load kernel. Reason: no matrix found."},
    {"an offset of three", WithIdentityInverse(Kernel("direct", 2, 2, "MatrixModelKernel",
                                                      "<Matrix><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value>"
                                                      "<Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>1</Value></Matrix>"
                                                      "<Offset><Value Row='0'>0</Value><Value Row='1'>0</Value><Value Row='2'>0</Value></Offset>")),
     "orv::ServiceException", "Exception: " + Loader,
     "Exception: Error: convert structured data into itk fixed array. Reason: matrix has wrong number of elements. Expected: 2; found: 3"},
    {"no null-vector usage", WithIdentityInverse(FieldKernel("direct", 2, "f.mha", "")), "orv::ServiceException",
     "Exception: LazyFileFieldKernelLoader(", "Error. Cannot load kernel. Field kernel description has no null vector usage information."},
    {"no field path", WithIdentityInverse(Kernel("direct", 2, 2, "ExpandedFieldKernel", "<UseNullPoint>0</UseNullPoint>")),
     "orv::ServiceException", "Exception: LazyFileFieldKernelLoader(", "Error. Cannot load kernel. Description as no file path element."},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ThrownBy([&] { Read(c.xml); });
    EXPECT_EQ(c.className, thrown.className) << c.name;
    EXPECT_TRUE(StartsWith(thrown.description, c.prefix)) << c.name << ": " << thrown.description;
    // `rfind` with position 0 tests for a prefix. In the request messages the request's data
    // follows the expected text, so that text can only be searched for; the others must end with
    // it.
    const bool found = c.text.rfind("No responsible", 0) == 0 ? thrown.description.find(c.text) != std::string::npos
                                                              : EndsWith(thrown.description, c.text);
    EXPECT_TRUE(found) << c.name << ": " << thrown.description;
  }
}

TEST_F(RegistrationFileReaderTest, AnUnknownDirectKernelIsReportedWithTheInverseKernelAsComplementary)
{
  // Only the direct kernel is unknown. The inverse has to be loaded already when the request
  // fails, since the message describes it as a finished kernel.
  const Thrown thrown = ThrownBy([&] { Read(WithIdentityInverse(Kernel("direct", 2, 2, "SplineKernel"))); });
  const std::string &text = thrown.description;
  const auto complementary = text.find("Complementary kernel: PreCachedRegistrationKernel (");
  ASSERT_NE(std::string::npos, complementary) << text;
  // The 1 is the default `lazy = true` of `Read`, passed on through the reader into the request.
  EXPECT_NE(std::string::npos, text.find("Lazy loading: 1\n")) << text;
}

TEST_F(RegistrationFileReaderTest, FieldPathsThatNameNoRegularFileAreRefused)
{
  // Also creates "reg" itself, which the FIFO and the image writer need before the first `Read`
  // would make it.
  fs::create_directories(m_Folder.Path() / "reg" / "folder.mha");
  // Opening a FIFO for reading waits for a writer, so the kind of file has to be checked before it
  // is opened; otherwise these cases would hang instead of failing.
  ASSERT_EQ(0, ::mkfifo((m_Folder.Path() / "reg" / "fifo.mha").c_str(), 0600));
  // A scalar image where a field of vectors belongs.
  using Scalar = itk::Image<float, 2>;
  // A valid image that ITK can read, with one component per pixel where a 2-D field needs two.
  // Only the component check can refuse it.
  auto scalar = Scalar::New();
  scalar->SetRegions(Scalar::SizeType{{3, 3}});
  scalar->Allocate();
  scalar->FillBuffer(1.0f);
  auto writer = itk::ImageFileWriter<Scalar>::New();
  writer->SetInput(scalar);
  writer->SetFileName((m_Folder.Path() / "reg" / "scalar.mha").string());
  writer->Update();

  // Eager loading wraps the cause: this prefix, the file name, then the inner description. Lazy
  // loading reports the cause directly, so the same fault has different prefixes in the two modes.
  const std::string eager = "Error in FieldByFileLoadFunctor while loading field. File name: ";
  struct Case
  {
    const char *name;
    const char *file;
    bool lazy;
    const char *className;
    std::string prefix;
    std::string text;
  };
  // Serves twice: as the start of the lazy descriptions and, after "Description: ", as the inner
  // part of the eager ones.
  const std::string refused = "Exception: The file cannot be read. File: ";
  const Case cases[] = {
    {"a folder, lazy", "folder.mha", true, "orv::ExceptionObject", refused, "folder.mha; Reason: "},
    {"a folder", "folder.mha", false, "orv::ExceptionObject", eager, "folder.mha. Description: " + refused},
    {"a FIFO, lazy", "fifo.mha", true, "orv::ExceptionObject", refused, "fifo.mha; Reason: "},
    {"a FIFO", "fifo.mha", false, "orv::ExceptionObject", eager, "fifo.mha. Description: " + refused},
    {"a missing file, lazy", "missing.mha", true, "ImageFileReaderException", "The file doesn't exist. Cannot create field description.\nFilename = ",
     "missing.mha"},
    {"a missing file", "missing.mha", false, "ImageFileReaderException", eager, "missing.mha. Description: The file doesn't exist. \nFilename = "},
    {"one component, lazy", "scalar.mha", true, "orv::RepresentationException", "Exception: Invalid field file. Components per pixel: 1; expected components: 2. File name: ",
     "scalar.mha"},
    {"one component", "scalar.mha", false, "orv::RepresentationException", eager,
     "scalar.mha. Description: Exception: Invalid field file. Components per pixel: 1; expected components: 2. File name: "},
  };
  for (const Case &c : cases)
  {
    // No point is mapped here, so the lazy cases pass only if the field file is already examined
    // during reading.
    const Thrown thrown = ThrownBy([&] { Read(WithIdentityInverse(FieldKernel("direct", 2, c.file)), c.lazy); });
    EXPECT_EQ(c.className, thrown.className) << c.name;
    EXPECT_TRUE(StartsWith(thrown.description, c.prefix)) << c.name << ": " << thrown.description;
    // A search and not a comparison of the end, because further text, such as the reason after
    // "Reason: ", may follow.
    EXPECT_NE(std::string::npos, thrown.description.find(c.text)) << c.name << ": " << thrown.description;
  }
}

TEST_F(RegistrationFileReaderTest, HostileFieldFilesAreRefused)
{
  const fs::path folder = m_Folder.Path() / "hostile";
  fs::create_directories(folder);
  // Every file is tried as a 2-D and a 3-D field, both lazy and eager, which makes four runs per
  // file.
  for (const vexo_hostile::HostileFile &hostile : vexo_hostile::WriteHostileFiles(folder))
    for (const unsigned int dimension : {2u, 3u})
      for (const bool lazy : {true, false})
      {
        const std::string name = hostile.label + (lazy ? ", lazy, " : ", ") + std::to_string(dimension) + "-D";
        // Read, and with a lazy kernel map a point: one of the two must refuse the file.
        const Thrown thrown = ThrownBy([&] {
          // The file is named by the path it was written to, as it lies in "hostile" and not
          // beside the registration file.
          const auto registration = Read(RegistrationXml(FieldKernel("direct", dimension, hostile.path.string()) +
                                                         IdentityKernel("inverse", dimension)),
                                         lazy);
          // The dimensions are template arguments, so the loop variable has to be turned into one
          // of two fixed types. The mapped value is ignored; the call is there to make a lazy
          // kernel load its field.
          if (dimension == 2)
          {
            Point2 out;
            dynamic_cast<const Registration2D &>(*registration).mapMovingPoint(P(0, 0), out);
          }
          else
          {
            itk::Point<double, 3> out;
            dynamic_cast<const orv::core::Registration<3, 3> &>(*registration).mapMovingPoint(itk::Point<double, 3>(0.0), out);
          }
        });
        // "none" is the class name that stands for no exception, so any exception type counts as a
        // refusal.
        EXPECT_NE("none", thrown.className) << name;
        // An eager load fails while the reader handles the path, so the message must name it. A
        // lazy one may fail only at the mapping, and its text is left open.
        if (!lazy)
          EXPECT_NE(std::string::npos, thrown.description.find(hostile.path.string())) << name << ": " << thrown.description;
      }
}

TEST_F(RegistrationFileReaderTest, ARegistrationFileThatIsANamedPipeIsRefusedAtOnce)
{
  const fs::path fifo = m_Folder.Path() / "registration.xml";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // Runs on a second thread because a blocking open would otherwise stop the whole test program.
  // The lambda refers to `fifo`, which stays alive because the result is fetched before the
  // function ends.
  auto reading = std::async(std::launch::async, [&] { return ThrownBy([&] { RegistrationFileReader::New()->read(fifo.string()); }); });
  // Ten seconds is only an upper limit; the wait ends as soon as the reader returns. O_NONBLOCK
  // keeps the rescue from blocking in its turn if nobody has the FIFO open for reading.
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
  {
    // A writer that opens and closes the FIFO lets a blocked reader go on.
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    // Not fatal on purpose: the test goes on to `get`, which waits for the released thread.
    ADD_FAILURE() << "the reader opened the FIFO";
  }
  const Thrown thrown = reading.get();
  EXPECT_EQ("orv::ExceptionObject", thrown.className);
  // The message must give both the path and the kind of file, which shows that the refusal comes
  // from the file type check and not from parsing empty content.
  EXPECT_NE(std::string::npos, thrown.description.find("Cannot open or create specified file to load. File path: " + fifo.string() +
                                                       "; it is not a regular file (a named pipe)"))
    << thrown.description;
}
