#include "orvgenericimagereader.h"
#include "orvimagefilechecks.h"

#include "orvcoretesthelpers.h"
#include "orviotesthelpers.h"
#include "vexohdf5filechecks.h"
#include "vexohdf5testhelpers.h"
#include "vexohostilefiles.h"
#include "vexoprogramtesthelpers.h"
#include "vexosockettesthelpers.h"

#include <itkMetaImageIO.h>
#include <itkObjectFactoryBase.h>
#include <itkVersion.h>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
  namespace fs = std::filesystem;
  using orv::io::GenericImageReader;
  using orv::io::ImageSeriesReadStyle;
  using orviotest::FrameworkError;
  using orviotest::TextAfterThrower;
  using orviotest::WriteTestImage;

  struct Loaded
  {
    itk::DataObject::Pointer image;
    unsigned int dimension = 0;
    itk::IOPixelEnum pixelType = itk::IOPixelEnum::UNKNOWNPIXELTYPE;
    itk::IOComponentEnum componentType = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
  };

  Loaded Load(GenericImageReader &reader)
  {
    Loaded loaded;
    loaded.image = reader.GetOutput(loaded.dimension, loaded.pixelType, loaded.componentType);
    return loaded;
  }

  Loaded Load(const fs::path &file, ImageSeriesReadStyle::Type style = ImageSeriesReadStyle::Automatic, unsigned int limit = 255)
  {
    auto reader = GenericImageReader::New();
    reader->setFileName(file.string());
    reader->setSeriesReadStyle(style);
    reader->setUpperSeriesLimit(limit);
    return Load(*reader);
  }

  /** The generic reader's text of its error for `file`. */
  std::string ErrorText(const fs::path &file, ImageSeriesReadStyle::Type style = ImageSeriesReadStyle::Automatic, unsigned int limit = 255)
  {
    const std::string description = FrameworkError([&] { Load(file, style, limit); });
    return TextAfterThrower(description, "GenericImageReader");
  }

  class GenericImageReaderTest : public ::testing::Test
  {
  protected:
    vexotest::ScratchFolder m_Folder{"orvio-generic"};
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }
  };

  /** One component type: the file the test writes, and what the reader must report. */
  struct PixelTypeCase
  {
    const char *label;
    itk::IOComponentEnum componentType;
    const char *componentText;
    const char *extension;
    /** Whether the reader's output is an itk::Image of the case's type and `dimension`, with the
     *  voxel at (1, 2) (and z = 1) holding 21 (41). */
    bool (*holdsWrittenImage)(itk::DataObject *image, unsigned int dimension);
  };

  template <class T>
  bool HoldsWrittenImage(itk::DataObject *image, unsigned int dimension)
  {
    if (dimension == 2)
    {
      auto *typed = dynamic_cast<itk::Image<T, 2> *>(image);
      return typed != nullptr && typed->GetLargestPossibleRegion().GetSize() == itk::Size<2>{{5, 4}} &&
             typed->GetPixel({{1, 2}}) == static_cast<T>(1 + 10 * 2);
    }
    auto *typed = dynamic_cast<itk::Image<T, 3> *>(image);
    return typed != nullptr && typed->GetLargestPossibleRegion().GetSize() == itk::Size<3>{{5, 4, 3}} &&
           typed->GetPixel({{1, 2, 1}}) == static_cast<T>(1 + 10 * 2 + 20 * 1);
  }

  // ITK reads a 64-bit integer from NRRD and MetaImage as LONGLONG, from NIfTI as LONG.
#define ORVIO_PIXEL_CASE(label, T, component, text, extension) {label, itk::IOComponentEnum::component, text, extension, HoldsWrittenImage<T>}

  const PixelTypeCase pixelTypeCases[] = {
    ORVIO_PIXEL_CASE("uchar", unsigned char, UCHAR, "unsigned_char", ".nrrd"),
    ORVIO_PIXEL_CASE("char", char, CHAR, "char", ".nrrd"),
    ORVIO_PIXEL_CASE("ushort", unsigned short, USHORT, "unsigned_short", ".nrrd"),
    ORVIO_PIXEL_CASE("short", short, SHORT, "short", ".nrrd"),
    ORVIO_PIXEL_CASE("uint", unsigned int, UINT, "unsigned_int", ".nrrd"),
    ORVIO_PIXEL_CASE("int", int, INT, "int", ".nrrd"),
    ORVIO_PIXEL_CASE("ulong", unsigned long, ULONG, "unsigned_long", ".nii"),
    ORVIO_PIXEL_CASE("long", long, LONG, "long", ".nii"),
    ORVIO_PIXEL_CASE("float", float, FLOAT, "float", ".nrrd"),
    ORVIO_PIXEL_CASE("double", double, DOUBLE, "double", ".nrrd"),
  };

#undef ORVIO_PIXEL_CASE

  /** Reads *.rgb1.mha files as MetaImage files whose header says RGB with one component. */
  class RgbOneComponentMetaImageIO : public itk::MetaImageIO
  {
  public:
    using Self = RgbOneComponentMetaImageIO;
    using Superclass = itk::MetaImageIO;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(RgbOneComponentMetaImageIO, itk::MetaImageIO);

    bool CanReadFile(const char *name) override
    {
      const std::string file = name;
      return file.size() > 9 && file.compare(file.size() - 9, 9, ".rgb1.mha") == 0 && Superclass::CanReadFile(name);
    }
    void ReadImageInformation() override
    {
      Superclass::ReadImageInformation();
      this->SetPixelType(itk::IOPixelEnum::RGB);
    }
  };

  class RgbOneComponentFactory : public itk::ObjectFactoryBase
  {
  public:
    using Self = RgbOneComponentFactory;
    using Pointer = itk::SmartPointer<Self>;
    itkFactorylessNewMacro(Self);
    itkTypeMacro(RgbOneComponentFactory, itk::ObjectFactoryBase);
    const char *GetITKSourceVersion() const override { return ITK_SOURCE_VERSION; }
    const char *GetDescription() const override { return "RGB headers of one component"; }

  protected:
    RgbOneComponentFactory()
    {
      this->RegisterOverride("itkImageIOBase", "RgbOneComponentMetaImageIO", "RGB headers of one component", true,
                             itk::CreateObjectFunction<RgbOneComponentMetaImageIO>::New());
    }
  };
} // namespace

TEST_F(GenericImageReaderTest, ReportsEachComponentTypeIn2DAnd3DAndReturnsThatImage)
{
  for (const PixelTypeCase &c : pixelTypeCases)
    for (unsigned int dimension : {2u, 3u})
    {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(dimension) + "-D");
      const fs::path file = Path(c.label + std::to_string(dimension) + "d" + c.extension);
      WriteTestImage(file, c.componentType, dimension == 2 ? std::vector<itk::SizeValueType>{5, 4} : std::vector<itk::SizeValueType>{5, 4, 3});
      const Loaded loaded = Load(file);
      EXPECT_EQ(dimension, loaded.dimension);
      EXPECT_EQ(itk::IOPixelEnum::SCALAR, loaded.pixelType);
      EXPECT_EQ(c.componentType, loaded.componentType);
      EXPECT_EQ("scalar", itk::ImageIOBase::GetPixelTypeAsString(loaded.pixelType));
      EXPECT_EQ(c.componentText, itk::ImageIOBase::GetComponentTypeAsString(loaded.componentType));
      EXPECT_TRUE(c.holdsWrittenImage(loaded.image, dimension));
    }
}

TEST_F(GenericImageReaderTest, UnsupportedFilesFailWithTheirErrorInTheOrderOfChecking)
{
  const std::string noImageIO = "No ImageIO found for given file. Please check if the file exists and has a supported format. File:";
  std::ofstream(Path("notes.txt")) << "not an image\n";

  // Four dimensions: the dimension is checked before anything else of the image.
  WriteTestImage(Path("volumes.nrrd"), itk::IOComponentEnum::FLOAT, {2, 2, 2, 2});
  WriteTestImage(Path("vectors.nrrd"), itk::IOComponentEnum::FLOAT, {2, 2, 2}, 0.0, 3);
  // A 64-bit integer in NRRD is ITK's LONGLONG, which no typed reader reads.
  WriteTestImage(Path("longlong.nrrd"), itk::IOComponentEnum::LONG, {2, 2, 2});

  const struct
  {
    const char *file;
    std::string text;
  } cases[] = {
    {"nosuch.nrrd", noImageIO + Path("nosuch.nrrd").string()},
    {"notes.txt", noImageIO + Path("notes.txt").string()},
    {"volumes.nrrd",
     "The file uses a number of dimensions that is not supported in this application. PixelType: scalar; ComponentType: float; "
     "Number of dimension: 4"},
    {"vectors.nrrd",
     "The file uses a pixel type that is not supported in this application. PixelType: vector; ComponentType: float; Number of "
     "pixel channels: 3; Number of image dimensions: 3"},
    {"longlong.nrrd",
     "The file uses a pixel component type that is not supported in this application. PixelType: scalar; ComponentType: "
     "long_long; Number of dimension: 3"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.text, ErrorText(Path(c.file)));
  }
}

TEST_F(GenericImageReaderTest, AnRgbHeaderOfOneComponentIsReadAsScalar)
{
  static const bool registered = [] {
    itk::ObjectFactoryBase::RegisterFactory(RgbOneComponentFactory::New(), itk::ObjectFactoryEnums::InsertionPosition::INSERT_AT_FRONT);
    return true;
  }();
  ASSERT_TRUE(registered);
  WriteTestImage(Path("labels.rgb1.mha"), itk::IOComponentEnum::UCHAR, {5, 4});

  const Loaded loaded = Load(Path("labels.rgb1.mha"));
  EXPECT_EQ(itk::IOPixelEnum::SCALAR, loaded.pixelType);
  EXPECT_EQ(itk::IOComponentEnum::UCHAR, loaded.componentType);
  EXPECT_TRUE(HoldsWrittenImage<unsigned char>(loaded.image, 2));
}

TEST_F(GenericImageReaderTest, NumericSeriesOf2DFilesIsOne3DImageWithADictionaryPerFile)
{
  for (unsigned char slice = 0; slice < 3; ++slice)
  {
    char name[32];
    std::snprintf(name, sizeof(name), "slice%03d.png", slice + 1);
    WriteTestImage(Path(name), itk::IOComponentEnum::UCHAR, {6, 5}, 100 * slice);
  }
  auto reader = GenericImageReader::New();
  reader->setFileName(Path("slice%03d.png").string());
  reader->setSeriesReadStyle(ImageSeriesReadStyle::NumericSeries);
  reader->setUpperSeriesLimit(3);
  const Loaded loaded = Load(*reader);
  EXPECT_EQ(3u, loaded.dimension);
  EXPECT_EQ(itk::IOComponentEnum::UCHAR, loaded.componentType);
  auto *volume = dynamic_cast<itk::Image<unsigned char, 3> *>(loaded.image.GetPointer());
  ASSERT_NE(nullptr, volume);
  EXPECT_EQ((itk::Size<3>{{6, 5, 3}}), volume->GetLargestPossibleRegion().GetSize());
  // Slice k (from 0) is file k + 1, whose voxel (x, y) holds 100 k + x + 10 y.
  EXPECT_EQ(200 + 3 + 10 * 4, volume->GetPixel({{3, 4, 2}}));
  EXPECT_EQ(3u, reader->getMetaDictionaryArray().size());
}

TEST_F(GenericImageReaderTest, AFileOfADicomSeriesReadsItsSeries)
{
  const fs::path series = Path("series");
  fs::create_directories(series);
  orviotest::WriteDicomSeries(series, "a", "1.2.826.0.1.3680043.2.1125.1", 0);
  orviotest::WriteDicomSeries(series, "b", "1.2.826.0.1.3680043.2.1125.2", 1000);
  auto reader = GenericImageReader::New();
  reader->setFileName((series / "b003.dcm").string());
  const Loaded loaded = Load(*reader);
  EXPECT_EQ(3u, loaded.dimension);
  EXPECT_EQ(itk::IOComponentEnum::SHORT, loaded.componentType);
  auto *volume = dynamic_cast<itk::Image<short, 3> *>(loaded.image.GetPointer());
  ASSERT_NE(nullptr, volume);
  EXPECT_EQ((itk::Size<3>{{4, 3, 5}}), volume->GetLargestPossibleRegion().GetSize());
  // The second series' voxels run from 1000 to 1000 + 4 x 3 x 5 - 1.
  EXPECT_EQ(std::make_pair(1000.0, 1059.0), orviotest::Extremes(volume));
  EXPECT_EQ(5u, reader->getMetaDictionaryArray().size());
}

TEST_F(GenericImageReaderTest, EqualSettingsKeepTheImageAndEachChangeForcesOneRead)
{
  using Change = std::function<void(GenericImageReader &, bool away)>;
  const std::string file = Path("image.nrrd").string(), other = Path("other.nrrd").string();
  const struct
  {
    const char *setter;
    Change change;
  } cases[] = {
    {"setFileName", [&](GenericImageReader &r, bool away) { r.setFileName(away ? other : file); }},
    {"setSeriesReadStyle",
     [](GenericImageReader &r, bool away) { r.setSeriesReadStyle(away ? ImageSeriesReadStyle::SingleFile : ImageSeriesReadStyle::Automatic); }},
    {"setUpperSeriesLimit", [](GenericImageReader &r, bool away) { r.setUpperSeriesLimit(away ? 3 : 255); }},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.setter);
    WriteTestImage(file, itk::IOComponentEnum::SHORT, {5, 4}, 0);
    auto reader = GenericImageReader::New();
    reader->setFileName(file);
    const itk::DataObject::Pointer first = Load(*reader).image;

    // The file changes; with the same settings the reader does not look at it again.
    WriteTestImage(file, itk::IOComponentEnum::SHORT, {5, 4}, 500);
    c.change(*reader, false);
    EXPECT_EQ(first, Load(*reader).image);

    // Away and back: one new read, of the new content, which later calls keep.
    c.change(*reader, true);
    c.change(*reader, false);
    const itk::DataObject::Pointer second = Load(*reader).image;
    EXPECT_NE(first, second);
    const auto *image = static_cast<itk::Image<short, 2> *>(second.GetPointer());
    EXPECT_EQ(500, image->GetPixel({{0, 0}}));
    EXPECT_EQ(second, Load(*reader).image);
  }
}

TEST_F(GenericImageReaderTest, DictionariesAreReplacedOnlyBySuccessfulLoads)
{
  for (int k = 1; k <= 3; ++k)
    WriteTestImage(Path("s" + std::to_string(k) + ".png"), itk::IOComponentEnum::UCHAR, {3, 3});
  WriteTestImage(Path("single.png"), itk::IOComponentEnum::UCHAR, {3, 3});
  auto reader = GenericImageReader::New();
  EXPECT_TRUE(reader->getMetaDictionaryArray().empty());

  reader->setFileName(Path("s%d.png").string());
  reader->setSeriesReadStyle(ImageSeriesReadStyle::NumericSeries);
  reader->setUpperSeriesLimit(3);
  Load(*reader);
  EXPECT_EQ(3u, reader->getMetaDictionaryArray().size());

  // A series of four misses its fourth file: the dictionaries of the three stay.
  reader->setUpperSeriesLimit(4);
  FrameworkError([&] { Load(*reader); });
  EXPECT_EQ(3u, reader->getMetaDictionaryArray().size());

  reader->setFileName(Path("single.png").string());
  reader->setSeriesReadStyle(ImageSeriesReadStyle::SingleFile);
  Load(*reader);
  EXPECT_EQ(1u, reader->getMetaDictionaryArray().size());
}

TEST_F(GenericImageReaderTest, EveryHostileFileFailsNamingTheFileAndReturnsNothing)
{
  for (const orviotest::HostileFile &file : orviotest::WriteHostileFiles(m_Folder.Path()))
  {
    SCOPED_TRACE(file.label);
    auto reader = GenericImageReader::New();
    reader->setFileName(file.path.string());
    unsigned int dimension = 0;
    itk::IOPixelEnum pixelType{};
    itk::IOComponentEnum componentType{};
    itk::DataObject *image = nullptr;
    const std::string description = FrameworkError([&] { image = reader->GetOutput(dimension, pixelType, componentType); });
    EXPECT_THAT(description, StartsWith("Exception: GenericImageReader("));
    EXPECT_THAT(description, HasSubstr(file.path.string()));
    EXPECT_EQ(nullptr, image);
  }
}

namespace
{
  /** A file of a header and its data file (`dataBytes` bytes), or a named pipe in the data file's place. */
  struct PipeCase
  {
    const char *label;
    const char *file;
    std::string content;
    const char *dataFile;
    std::size_t dataBytes;
  };

  /** An Analyze 7.5 header (no NIfTI magic) of a 4 x 4 x 4 unsigned char volume, whose voxels lie in
   *  the ".img" beside it. */
  std::string AnalyzeHeader()
  {
    nifti_1_header header = vexo_hostile::NiftiHeader();
    header.vox_offset = 0.0f;
    std::memset(header.magic, 0, sizeof(header.magic));
    return std::string(reinterpret_cast<const char *>(&header), sizeof(header));
  }

  /** The generic reader's text of its error for `file`, on a thread of its own: a reader still
   *  waiting after 10 seconds fails the test and is let go by a writer that opens and closes the
   *  named pipe `pipe`, which it waits on, as often as the reader opens it again. */
  std::string ErrorTextWithoutWaiting(const fs::path &file, const fs::path &pipe)
  {
    auto reading = std::async(std::launch::async, [&] { return ErrorText(file); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
      ADD_FAILURE() << "the reader opened the FIFO";
      while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    return reading.get();
  }

  const PipeCase PipeCases[] = {
    {"the file itself", "image.nrrd", "", "image.nrrd", 0},
    {"a NRRD header's data file", "detached.nhdr", "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 4 4 4\nencoding: raw\ndata file: d.raw\n", "d.raw", 64},
    {"an Analyze header's .img", "analyze.hdr", AnalyzeHeader(), "analyze.img", 64},
  };
} // namespace

TEST_F(GenericImageReaderTest, ANamedPipeFailsAtOnce)
{
  for (const PipeCase &c : PipeCases)
  {
    SCOPED_TRACE(c.label);
    const fs::path folder = Path(c.file).replace_extension(".case");
    fs::create_directories(folder);
    const fs::path file = folder / c.file, fifo = folder / c.dataFile;
    if (!c.content.empty())
      vexo_hostile::WriteBytes(file, c.content);
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string text = ErrorTextWithoutWaiting(file, fifo);
    const std::string role = file == fifo ? "the file" : "the data file";
    EXPECT_EQ("The file cannot be read. File: " + file.string() + "; Reason: " + role + " \"" + fifo.string() + "\" is not a regular file (a named pipe)",
              text);
    if (c.dataBytes == 0)
      continue;
    // With a regular data file in its place, the same header reads.
    fs::remove(fifo);
    vexo_hostile::WriteBytes(fifo, std::string(c.dataBytes, '\1'));
    EXPECT_EQ(3u, Load(file).dimension);
  }
}

TEST_F(GenericImageReaderTest, AnHdf5ImageWhoseValuesLieInAnotherFileIsRefusedAtOnce)
{
  // A value that ITK's header pass reads, kept in another file: HDF5 would read it from there, and
  // wait on a named pipe. MINC 2 files are HDF5 files.
  const struct
  {
    const char *file;
    const char *dataset;
  } images[] = {{"volume.h5", "ITKImage/0/Spacing"}, {"volume.mnc", "minc-2.0/image/0/image-max"}};
  for (const auto &image : images)
    for (const vexotest::OutsideStorage storage : {vexotest::OutsideStorage::ExternalRaw, vexotest::OutsideStorage::Virtual})
      for (const bool pipe : {false, true})
      {
        const std::string label = std::string(image.file) + ", " + vexotest::OutsideStorageName(storage) + (pipe ? ", a named pipe" : ", a regular file");
        SCOPED_TRACE(label);
        const fs::path folder = Path(label);
        fs::create_directories(folder);
        const fs::path file = folder / image.file, outside = folder / "outside.bin";
        WriteTestImage(file, itk::IOComponentEnum::SHORT, {5, 4, 3});
        ASSERT_EQ(3u, Load(file).dimension);
        vexotest::MoveValuesOutside(file, image.dataset, storage, outside);
        if (pipe)
        {
          fs::remove(outside);
          ASSERT_EQ(0, ::mkfifo(outside.c_str(), 0600));
        }
        const std::string where = storage == vexotest::OutsideStorage::ExternalRaw ? "external raw storage in " : "a virtual dataset drawing on ";
        EXPECT_EQ("The file cannot be read. File: " + file.string() + "; Reason: the dataset \"" + image.dataset + "\" " +
                    vexo::imagefilechecks::OutsideValuesText + " (" + where + "\"" + outside.string() + "\")",
                  ErrorTextWithoutWaiting(file, outside));
      }
}

TEST_F(GenericImageReaderTest, AnHdf5ImageDeclaringValuesItDoesNotStoreIsRefusedBeforeItsHeaderPass)
{
  // ITK's HDF5 reader sizes the vector of a value it reads in its header pass by the dataset's
  // extent and fills it: 2^27 doubles (1 GiB) declared by a chunked dataset of no stored chunk,
  // in a file of a few kB. MINC 2 files are HDF5 files.
  const struct
  {
    const char *file;
    const char *dataset;
  } images[] = {{"volume.h5", "ITKImage/0/Spacing"}, {"volume.mnc", "minc-2.0/image/0/image-max"}};
  for (const auto &image : images)
  {
    SCOPED_TRACE(image.file);
    const fs::path file = Path(image.file);
    WriteTestImage(file, itk::IOComponentEnum::SHORT, {5, 4, 3});
    ASSERT_EQ(3u, Load(file).dimension);
    vexotest::DeclareValuesWithoutStoringThem(file, image.dataset, hsize_t(1) << 27);
    const std::string text = ErrorText(file);
    EXPECT_THAT(text, StartsWith("The file cannot be read. File: " + file.string() + "; Reason: the datasets up to \"" + image.dataset +
                                 "\" (of 1073741824 bytes) declare "));
    EXPECT_THAT(text, EndsWith(" bytes of values, more than the file's " + std::to_string(fs::file_size(file)) + " bytes can hold"));
  }
}

namespace
{
  /** A GE Signa 4 slice of 8 x 8 shorts whose voxel (x, y) holds 8 y + x, with the fields that ITK's
   *  GE4 reader needs at the byte offsets it reads them from: texts, big-endian shorts, and Data
   *  General floats (a sign bit, a 7-bit exponent of 16 biased by 64, a 24-bit fraction). */
  std::string Ge4Slice()
  {
    constexpr std::size_t SeriesHeader = 4096, ImageHeader = 5120, Voxels = 6144;
    std::string bytes(Voxels + 8 * 8 * 2, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
    };
    constexpr std::uint32_t One = 0x41100000; // 1/16 x 16^1
    bytes.replace(SeriesHeader + 278, 5, "AXIAL"); // the plane, the reader's probe
    bytes[SeriesHeader + 62] = '1'; // the series number (the folder's other slices of the series share it)
    bytes[ImageHeader + 88] = '1'; // the image number
    put(ImageHeader + 154, One, 4); // the slice thickness
    put(ImageHeader + 274, 8, 2); // the columns
    put(ImageHeader + 276, 8, 2); // the rows
    put(ImageHeader + 278, One, 4); // the pixel size
    for (std::uint32_t i = 0; i < 64; ++i) // the voxels end the file
      put(Voxels + 2 * i, i, 2);
    return bytes;
  }
} // namespace

TEST_F(GenericImageReaderTest, AGeFileBesideANamedPipeIsRefusedAtOnce)
{
  // ITK's GE readers read every file of the image's folder in their header pass, to gather the
  // series; a subfolder is only listed.
  const fs::path alone = Path("alone") / "slice1";
  fs::create_directories(Path("alone") / "sub");
  vexo_hostile::WriteBytes(alone, Ge4Slice());
  const Loaded loaded = Load(alone);
  ASSERT_EQ(3u, loaded.dimension);
  auto *volume = dynamic_cast<itk::Image<short, 3> *>(loaded.image.GetPointer());
  ASSERT_NE(nullptr, volume);
  EXPECT_EQ((itk::Size<3>{{8, 8, 1}}), volume->GetLargestPossibleRegion().GetSize());
  EXPECT_EQ(8 * 2 + 3, volume->GetPixel({{3, 2, 0}}));

  const struct
  {
    const char *label;
    const char *entry;
    void (*make)(const fs::path &entry, const fs::path &pipe);
    const char *kind;
  } cases[] = {
    {"a named pipe", "fifo", [](const fs::path &, const fs::path &pipe) { ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600)); }, "a named pipe"},
    {"a link to a named pipe", "link",
     [](const fs::path &entry, const fs::path &pipe) {
       ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
       fs::create_symlink(pipe, entry);
     },
     "a named pipe"},
    {"a socket", "socket", [](const fs::path &entry, const fs::path &) { ASSERT_EQ("", vexotest::MakeSocket(entry)); }, "a socket"},
    {"a link to a device", "null", [](const fs::path &entry, const fs::path &) { fs::create_symlink("/dev/null", entry); }, "a character device"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    const fs::path folder = Path(c.entry), file = folder / "slice1", entry = folder / c.entry;
    // A link's pipe lies outside the folder.
    const fs::path pipe = std::string(c.entry) == "link" ? Path("linked-fifo") : entry;
    fs::create_directories(folder);
    vexo_hostile::WriteBytes(file, Ge4Slice());
    c.make(entry, pipe);
    EXPECT_EQ("The file cannot be read. File: " + file.string() + "; Reason: the folder holds \"" + entry.string() + "\", which is not a regular file (" +
                c.kind + ")",
              ErrorTextWithoutWaiting(file, pipe));
  }
}

TEST_F(GenericImageReaderTest, AGeSeriesNumberThatIsNoNumberIsRefusedNamingTheReader)
{
  // ITK's GE4 reader reads the series number of every file of the folder with std::stoi, whose
  // std::invalid_argument would leave the check as no refusal of its own.
  std::string slice = Ge4Slice();
  slice[4096 + 62] = 'X';
  const fs::path file = Path("series") / "slice1";
  fs::create_directories(file.parent_path());
  vexo_hostile::WriteBytes(file, slice);
  const orv::io::filechecks::CheckedImageFile checked = orv::io::filechecks::checkImageFile(file.string());
  EXPECT_EQ(orv::io::filechecks::CheckedImageFile::Refused, checked.outcome);
  EXPECT_EQ("ITK's GE4ImageIO failed in its header pass (stoi)", checked.reason);
  EXPECT_EQ("The file cannot be read. File: " + file.string() + "; Reason: ITK's GE4ImageIO failed in its header pass (stoi)", ErrorText(file));
}

TEST_F(GenericImageReaderTest, LoadingTheLibraryRegistersItsImageIOFactoriesInItsOrder)
{
  const std::vector<std::string> expected = {
    "BMPImageIOFactory",    "BioRadImageIOFactory",    "GDCMImageIOFactory",        "GE4ImageIOFactory",
    "GE5ImageIOFactory",    "GiplImageIOFactory",      "HDF5ImageIOFactory",        "JPEGImageIOFactory", "LSMImageIOFactory",
    "MINCImageIOFactory",   "MRCImageIOFactory",       "MetaImageIOFactory",        "NiftiImageIOFactory", "NrrdImageIOFactory",
    "PNGImageIOFactory",    "StimulateImageIOFactory", "TIFFImageIOFactory",        "VTKImageIOFactory"};
  const std::string suffix = "ImageIOFactory";
  std::vector<std::string> registered;
  for (itk::ObjectFactoryBase *factory : itk::ObjectFactoryBase::GetRegisteredFactories())
  {
    const std::string name = factory->GetNameOfClass();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      registered.push_back(name);
  }
  EXPECT_EQ(expected, registered);
}

TEST_F(GenericImageReaderTest, AFileOfEachFormatItkWritesIsReadWithItsVoxels)
{
  // Volumes of shorts; pictures of unsigned chars where the format holds no more. JPEG keeps the
  // size, not the values. (ITK's LSM and 3-D DICOM writers write no file its readers read.)
  const struct
  {
    const char *name;
    unsigned int dimension;
    bool sameVoxels;
  } cases[] = {
    {"volume.nrrd", 3, true}, {"volume.nii", 3, true},  {"volume.nii.gz", 3, true}, {"volume.hdr", 3, true},  {"volume.mha", 3, true},
    {"volume.mhd", 3, true},  {"volume.tif", 3, true},  {"volume.gipl", 3, true},   {"volume.h5", 3, true},   {"volume.mnc", 3, true},
    {"volume.mrc", 3, true},  {"volume.spr", 3, true},  {"volume.vtk", 3, true},    {"picture.png", 2, true}, {"picture.tif", 2, true},
    {"picture.pic", 2, true}, {"picture.jpg", 2, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.dimension == 3)
      WriteTestImage(Path(c.name), itk::IOComponentEnum::SHORT, {5, 4, 3});
    else
      WriteTestImage(Path(c.name), itk::IOComponentEnum::UCHAR, {5, 4});
    const Loaded loaded = Load(Path(c.name));
    EXPECT_EQ(c.dimension, loaded.dimension);
    EXPECT_EQ(c.dimension == 3 ? itk::IOComponentEnum::SHORT : itk::IOComponentEnum::UCHAR, loaded.componentType);
    if (c.sameVoxels && c.dimension == 3)
      EXPECT_TRUE(HoldsWrittenImage<short>(loaded.image, 3));
    else if (c.sameVoxels)
      EXPECT_TRUE(HoldsWrittenImage<unsigned char>(loaded.image, 2));
    else
      EXPECT_TRUE((dynamic_cast<itk::Image<unsigned char, 2> *>(loaded.image.GetPointer()) != nullptr));
  }
}
TEST_F(GenericImageReaderTest, StimulateVoxelsAreThoseOfItsDataFile)
{
  // A header and the data file it names: 4 x 3 x 2 shorts, 48 bytes.
  const std::string header = "numDim: 3\ndim: 4 3 2\norigin: 0 0 0\nfov: 4 3 2\ninterval: 1 1 1\ndataType: WORD\n";
  orvtest::WriteBytes(Path("plain.spr"), header);
  orvtest::WriteBytes(Path("plain.sdt"), std::string(48, 'x'));
  // Voxels 'x' 'x': 0x7878 in either byte order.
  const Loaded plain = Load(Path("plain.spr"));
  auto *plainVolume = dynamic_cast<itk::Image<short, 3> *>(plain.image.GetPointer());
  ASSERT_NE(nullptr, plainVolume);
  EXPECT_EQ(0x7878, plainVolume->GetPixel({{3, 2, 1}}));
  // A volume of 327680 bytes, more than 1032 times its header of 130 bytes.
  WriteTestImage(Path("large.spr"), itk::IOComponentEnum::SHORT, {64, 64, 40});
  const Loaded large = Load(Path("large.spr"));
  auto *largeVolume = dynamic_cast<itk::Image<short, 3> *>(large.image.GetPointer());
  ASSERT_NE(nullptr, largeVolume);
  EXPECT_EQ(63 + 10 * 63 + 20 * 39, largeVolume->GetPixel({{63, 63, 39}}));

  // ITK's reader scans sizes, origin, field of view and spacing from any line holding their key,
  // a data file's path too: a folder named so is read when the header's own lines give them all.
  fs::create_directories(Path("fov_dim_origin_interval"));
  WriteTestImage(Path("fov_dim_origin_interval") / "keys.spr", itk::IOComponentEnum::SHORT, {4, 3, 2});
  const Loaded keys = Load(Path("fov_dim_origin_interval") / "keys.spr");
  auto *keysVolume = dynamic_cast<itk::Image<short, 3> *>(keys.image.GetPointer());
  ASSERT_NE(nullptr, keysVolume);
  EXPECT_EQ(3 + 10 * 2 + 20 * 1, keysVolume->GetPixel({{3, 2, 1}}));

  orvtest::WriteBytes(Path("dims.spr"), "numDim: 23000\n" + header.substr(header.find('\n') + 1));
  // Places of the field of view, origin or sizes that no line fills.
  orvtest::WriteBytes(Path("fewfov.spr"), "numDim: 3\ndim: 4 3 2\norigin: 0 0;0\nfov: 4 3 val: 1 1 1\ndataType: WORD\n");
  orvtest::WriteBytes(Path("pathorigin.spr"), "numDim: 3\ndim: 4 3 2\ndataType: WORD\nstimFileName: " +
                                                  (Path("origin") / "pathorigin.sdt").string() + "\n");
  orvtest::WriteBytes(Path("fewdims.spr"), "numDim: 3\ndim: 4 3\ndataType: WORD\n");
  orvtest::WriteBytes(Path("nosizes.spr"), "numDim: 3\ndataType: WORD\n");
  orvtest::WriteBytes(Path("nocount.spr"), "dim: 4 3 2\ndataType: WORD\n");
  orvtest::WriteBytes(Path("nodims.spr"), "numDim: many\n" + header.substr(header.find('\n') + 1));
  orvtest::WriteBytes(Path("nocolon.spr"), header + "dataType WORD\n");
  // ITK's reader reads each line as a C string, so what follows a NUL is not there for it.
  orvtest::WriteBytes(Path("nuldims.spr"), std::string("numDim:\0 3\n", 11) + header.substr(header.find('\n') + 1));
  orvtest::WriteBytes(Path("nulcolon.spr"), header + std::string("dataType\0: WORD\n", 16));
  orvtest::WriteBytes(Path("longline.spr"), header + "fidName: " + std::string(291, 'f') + "\n");
  orvtest::WriteBytes(Path("missing.spr"), header + "stimFileName: nosuch.sdt\n");
  orvtest::WriteBytes(Path("self.spr"), header + "stimFileName: self.spr\n");
  orvtest::WriteBytes(Path("short.spr"), header);
  orvtest::WriteBytes(Path("short.sdt"), std::string(40, 'x'));
  const struct
  {
    const char *file;
    std::string reason;
  } cases[] = {
    {"dims.spr", "the Stimulate header gives 23000 dimensions (1 to 4)"},
    {"nodims.spr", "the Stimulate header gives many dimensions (1 to 4)"},
    {"nocolon.spr", "the Stimulate header holds a line without \":\": \"dataType WORD\""},
    {"nuldims.spr", "the Stimulate header gives no number of dimensions (1 to 4)"},
    {"fewfov.spr", "the Stimulate header gives 2 values of \"origin\" for its 3 dimensions"},
    {"pathorigin.spr", "the Stimulate header gives 0 values of \"origin\" for its 3 dimensions"},
    {"fewdims.spr", "the Stimulate header gives 2 values of \"dim\" for its 3 dimensions"},
    {"nosizes.spr", "the Stimulate header gives 0 values of \"dim\" for its 3 dimensions"},
    {"nocount.spr", "the Stimulate header gives no number of dimensions (1 to 4)"},
    {"nulcolon.spr", "the Stimulate header holds a line without \":\": \"dataType\""},
    {"longline.spr", "the Stimulate header holds a line of 300 characters (at most 253)"},
    {"missing.spr", "the data file \"" + Path("nosuch.sdt").string() + "\" does not exist"},
    {"self.spr", "the header names itself as its data file \"" + Path("self.spr").string() + "\""},
    {"short.spr", "the file holds 40 bytes of voxels, its header declares 48 (the file is cut short or its header is wrong)"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    EXPECT_EQ("The file cannot be read. File: " + Path(c.file).string() + "; Reason: " + c.reason, ErrorText(Path(c.file)));
  }
}

namespace
{
  /** A Stimulate header ("s.spr") and its files, one of which ITK's reader reads; `pipe` is the file
   *  it reads, which holds the voxels 1 to 12 of a 2 x 3 x 2 volume of bytes. */
  struct StimulateCase
  {
    const char *label;
    std::string header;
    std::vector<std::pair<std::string, std::string>> files;
    std::string pipe;
  };

  const std::string StimulateVoxels = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
  /** Other bytes, in the files ITK's reader does not read. */
  const std::string OtherBytes(12, '\x63');
  const std::string StimulateFields = "numDim: 3\ndim: 2 3 2\norigin: 0 0 0\nfov: 2 3 2\ninterval: 1 1 1\n";

  std::vector<StimulateCase> StimulateCases()
  {
    const std::string plain = StimulateFields + "dataType: BYTE\n";
    std::string crlf;
    for (const char c : plain + "stimFileName: x.sdt\n")
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return {
      {"the plain header", plain, {{"s.sdt", StimulateVoxels}}, "s.sdt"},
      // ITK's reader tries the header's name with ".sdt" added before it replaces its extension.
      {"the header's name with .sdt added", plain, {{"s.spr.sdt", StimulateVoxels}, {"s.sdt", OtherBytes}}, "s.spr.sdt"},
      // It reads a line for the first key it holds, in its order: "dataType" and "origin" come
      // before "stimFileName:", so these lines name no data file.
      {"a data file named after the data type", StimulateFields + "dataType: BYTE stimFileName: x.sdt\n",
       {{"s.sdt", StimulateVoxels}, {"x.sdt", OtherBytes}, {"BYTE", OtherBytes}}, "s.sdt"},
      {"a data file named after the origin", "numDim: 3\ndim: 2 3 2\norigin: 0 0 0 stimFileName: x.sdt\ndataType: BYTE\n",
       {{"s.sdt", StimulateVoxels}, {"x.sdt", OtherBytes}, {"0", OtherBytes}}, "s.sdt"},
      // The name is the rest of the line after the blanks that follow "stimFileName:".
      {"a data file name holding a blank", plain + "stimFileName: a b.sdt\n", {{"a b.sdt", StimulateVoxels}, {"a", OtherBytes}}, "a b.sdt"},
      {"a data file name ending in a blank", plain + "stimFileName: x.sdt \n", {{"x.sdt ", StimulateVoxels}, {"x.sdt", OtherBytes}}, "x.sdt "},
      {"lines ended by a carriage return and a line feed", crlf, {{"x.sdt\r", StimulateVoxels}, {"x.sdt", OtherBytes}}, "x.sdt\r"},
      {"two data file lines", plain + "stimFileName: x.sdt\nstimFileName: y.sdt\n", {{"y.sdt", StimulateVoxels}, {"x.sdt", OtherBytes}}, "y.sdt"},
    };
  }
} // namespace

TEST_F(GenericImageReaderTest, StimulateDataFilesAreThoseItksReaderReads)
{
  // Each case twice: with a named pipe where ITK's reader would open its data file (refused at
  // once, the pipe named), and with regular files, whose voxels load from that file.
  int number = 0;
  for (const StimulateCase &c : StimulateCases())
  {
    SCOPED_TRACE(c.label);
    const fs::path folder = Path("stimulate" + std::to_string(++number));
    fs::create_directories(folder);
    const fs::path header = folder / "s.spr";
    orvtest::WriteBytes(header, c.header);
    for (const auto &file : c.files)
      if (file.first != c.pipe)
        orvtest::WriteBytes(folder / file.first, file.second);
    const fs::path fifo = folder / c.pipe;
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    auto reading = std::async(std::launch::async, [&] { return ErrorText(header); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
      // A writer that opens and closes the FIFO lets a blocked reader go on.
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "the reader opened the FIFO";
    }
    EXPECT_EQ("The file cannot be read. File: " + header.string() + "; Reason: the data file \"" + fifo.string() +
                "\" is not a regular file (a named pipe)",
              reading.get());

    fs::remove(fifo);
    orvtest::WriteBytes(fifo, StimulateVoxels);
    const Loaded loaded = Load(header);
    auto *volume = dynamic_cast<itk::Image<char, 3> *>(loaded.image.GetPointer());
    ASSERT_NE(nullptr, volume);
    ASSERT_EQ((itk::Size<3>{{2, 3, 2}}), volume->GetLargestPossibleRegion().GetSize());
    EXPECT_EQ(StimulateVoxels, std::string(volume->GetBufferPointer(), volume->GetBufferPointer() + 12));
  }
}

TEST_F(GenericImageReaderTest, AVtkImageWhoseDataTypeOverrunsItksBufferIsRefused)
{
  // Structured points of 4 x 4 x 4 unsigned chars; line 9 is the attribute line, whose third word
  // ITK's reader scans into a buffer of 256 characters (a longer one stopped the process).
  const auto vtk = [](const std::string &attribute) {
    return "# vtk DataFile Version 3.0\nvolume\nBINARY\nDATASET STRUCTURED_POINTS\nDIMENSIONS 4 4 4\nSPACING 1 1 1\n"
           "ORIGIN 0 0 0\nPOINT_DATA 64\n" +
           attribute + "\nLOOKUP_TABLE default\n" + std::string(64, '\7');
  };
  const std::string type300(300, 'u');
  const struct
  {
    const char *file;
    std::string attribute;
    std::string reason; // empty: the file loads
  } cases[] = {
    {"plain.vtk", "SCALARS values unsigned_char 1", ""},
    {"longname.vtk", "SCALARS " + type300 + " unsigned_char 1", ""},
    {"scalars.vtk", "SCALARS values " + type300 + " 1", "line 9 of the VTK header gives a data type of 300 characters (at most 255)"},
    {"vectors.vtk", "VECTORS values " + type300, "line 9 of the VTK header gives a data type of 300 characters (at most 255)"},
    {"tensors.vtk", "TENSORS values " + type300, "line 9 of the VTK header gives a data type of 300 characters (at most 255)"},
    // The key anywhere in the line, in any case, and words apart by tabs.
    {"inword.vtk", "point_Scalarsdata\tvalues\t" + type300, "line 9 of the VTK header gives a data type of 300 characters (at most 255)"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    orvtest::WriteBytes(Path(c.file), vtk(c.attribute));
    if (c.reason.empty())
      EXPECT_EQ(3u, Load(Path(c.file)).dimension);
    else
      EXPECT_EQ("The file cannot be read. File: " + Path(c.file).string() + "; Reason: " + c.reason, ErrorText(Path(c.file)));
  }
}

TEST_F(GenericImageReaderTest, ARawFileCutShortIsRefusedBeforeItsVoxelsAreRead)
{
  // ITK's readers of these formats read raw voxels without telling that the file ended first:
  // what it lacks was left as their memory held it. 5 x 4 x 3 shorts, 120 bytes, the last 10 cut.
  const std::string cutText = "the file holds 110 bytes of voxels, its header declares 120 (the file is cut short or its header is wrong)";
  for (const char *name : {"volume.gipl", "volume.gipl.gz", "volume.mrc", "volume.vtk"})
  {
    SCOPED_TRACE(name);
    const std::string file(name);
    const bool gzip = file.size() > 3 && file.compare(file.size() - 3, 3, ".gz") == 0;
    const fs::path raw = Path(gzip ? file.substr(0, file.size() - 3) : file), path = Path(file);
    WriteTestImage(raw, itk::IOComponentEnum::SHORT, {5, 4, 3});
    const std::string bytes = orvtest::ReadBytes(raw);
    orvtest::WriteBytes(path, gzip ? vexo_hostile::Gzip(bytes) : bytes);
    ASSERT_EQ(3u, Load(path).dimension);
    const std::string cut = bytes.substr(0, bytes.size() - 10);
    orvtest::WriteBytes(path, gzip ? vexo_hostile::Gzip(cut) : cut);
    EXPECT_EQ("The file cannot be read. File: " + path.string() + "; Reason: " + cutText, ErrorText(path));
  }
}

TEST_F(GenericImageReaderTest, BioRadAndMrcHeadersThatItksReadersTrustAreRefused)
{
  // Files ITK writes (little-endian), changed where its readers trust the header.
  WriteTestImage(Path("valid.pic"), itk::IOComponentEnum::UCHAR, {5, 4});
  WriteTestImage(Path("valid.mrc"), itk::IOComponentEnum::SHORT, {5, 4, 3});
  const std::string pic = orvtest::ReadBytes(Path("valid.pic")), mrc = orvtest::ReadBytes(Path("valid.mrc"));
  // The 76-byte header and 5 x 4 voxels, saying that notes follow (the flag at byte 10).
  std::string notes = pic.substr(0, 76 + 20);
  notes[10] = 1;
  notes[11] = notes[12] = notes[13] = 0;
  orvtest::WriteBytes(Path("notes.pic"), notes);
  orvtest::WriteBytes(Path("cut.pic"), pic.substr(0, 50));
  // An extended header of -1 bytes (at byte 92).
  std::string extended = mrc;
  extended.replace(92, 4, "\xff\xff\xff\xff", 4);
  orvtest::WriteBytes(Path("extended.mrc"), extended);
  const struct
  {
    const char *file;
    std::string reason;
  } cases[] = {
    {"notes.pic", "the BioRad notes run past the end of the file"},
    {"cut.pic", "the BioRad header is cut short (50 of its 76 bytes)"},
    {"extended.mrc", "the MRC header gives an extended header of -1 bytes in a file of " + std::to_string(mrc.size())},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    EXPECT_EQ("The file cannot be read. File: " + Path(c.file).string() + "; Reason: " + c.reason, ErrorText(Path(c.file)));
  }
}
