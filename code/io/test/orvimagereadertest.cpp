/*
 * Checks readTypedImage on images that each test first writes to its own scratch folder: numbered
 * PNG slices, NRRD files and DICOM series. The voxel values follow a formula, so a single voxel,
 * or the smallest and largest value of a result, tells which files were read and in which order.
 * Successful reads are judged by size, values and the number of metadata dictionaries. Refused
 * reads go through FrameworkError and TextAfterThrower, which yield the message text to compare.
 * The DICOM fixture builds on the plain one and needs its folder to exist first.
 */
#include "orvimagereader.h"

#include "orvcoretesthelpers.h"
#include "orvlogbook.h"
#include "orviotesthelpers.h"
#include "vexodicomseriestesthelpers.h"
#include "vexohostilefiles.h"
#include "vexoprogramtesthelpers.h"

#include <gmock/gmock.h>

#include <cstdio>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;
  using orv::io::ImageSeriesReadStyle;
  using orv::io::readTypedImage;
  using orviotest::Extremes;
  using orviotest::FrameworkError;
  using orviotest::MakeImage;
  using orviotest::TextAfterThrower;
  using orviotest::WriteTestImage;
  using Volume = itk::Image<short, 3>;

  // Leaves rescaling off, so the voxels keep their stored values and can be compared with the
  // ranges of the series. The type short holds the largest of them, 1059, which unsigned char
  // could not.
  Volume::Pointer ReadVolume(const fs::path &file, ImageSeriesReadStyle::Type style, std::vector<itk::MetaDataDictionary> *dictionaries = nullptr)
  {
    return readTypedImage<short, short, 3>(file.string(), style, false, 0, 0, 255, dictionaries);
  }

  class ImageReaderTest : public ::testing::Test
  {
  protected:
    vexotest::ScratchFolder m_Folder{"orvio-typed"};
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }

    /** Slices slice001.png to slice<count>.png of 6 x 5 voxels; voxel (x, y) of slice k (from 1)
     *  holds 50 (k - 1) + x + 10 y. */
    void WriteSlices(int count)
    {
      for (int k = 1; k <= count; ++k)
      {
        // The width in %03d is a minimum, so larger numbers give longer names. Even the longest
        // int, 11 characters with its sign, needs 5 + 11 + 4 + 1 = 21 bytes.
        char name[32];
        std::snprintf(name, sizeof(name), "slice%03d.png", k);
        // The values stay within unsigned char up to five slices: slice 5 ends at 200 + 5 + 40 =
        // 245, while slice 6 would reach 295. The temporary image lives until the end of this
        // statement, so its raw pointer is valid during the write.
        WriteTestImage(MakeImage<unsigned char, 2>({{6, 5}}, static_cast<unsigned char>(50 * (k - 1))).GetPointer(), Path(name));
      }
    }
  };

  /** Two DICOM series of 4 x 3 x 5 voxels in one folder: a001.dcm to a005.dcm of the series that
   *  GDCM lists first, voxels 0 to 59, and b001.dcm to b005.dcm, voxels 1000 to 1059. */
  class ImageReaderDicomTest : public ImageReaderTest
  {
  protected:
    void SetUp() override
    {
      fs::create_directories(m_Series);
      // The start values 0 and 1000 keep the 60 voxels of each series in separate ranges. A mix of
      // both series would therefore show in the extremes.
      vexotest::WriteDicomSeries(m_Series, "a", "1.2.826.0.1.3680043.2.1125.1", 0);
      vexotest::WriteDicomSeries(m_Series, "b", "1.2.826.0.1.3680043.2.1125.2", 1000);
    }
    // Path() uses m_Folder, which is ready here because the base class is constructed before this
    // member.
    const fs::path m_Series = Path("series");
  };

  // Smallest and largest voxel of each series, in the order in which Extremes returns them.
  const std::pair<double, double> firstSeries(0.0, 59.0), secondSeries(1000.0, 1059.0);
} // namespace

TEST_F(ImageReaderTest, NumericSeriesGivesOneSliceAFileInIndexOrder)
{
  WriteSlices(3);
  std::vector<itk::MetaDataDictionary> dictionaries;
  // The argument before the dictionaries is the upper series limit. Here it equals the number of
  // files, so the numbers 1 to 3 are all present.
  const auto volume = readTypedImage<unsigned char, unsigned char, 3>(Path("slice%03d.png").string(), ImageSeriesReadStyle::NumericSeries,
                                                                      false, 0, 0, 3, &dictionaries);
  EXPECT_EQ((itk::Size<3>{{6, 5, 3}}), volume->GetLargestPossibleRegion().GetSize());
  // Voxel (5, 4) of slice003.png: 100 + 5 + 40.
  EXPECT_EQ(145, volume->GetPixel({{5, 4, 2}}));
  // One dictionary for each slice file.
  EXPECT_EQ(3u, dictionaries.size());
}

TEST_F(ImageReaderTest, The2DReaderReadsTheOneNamedFileWhateverTheStyle)
{
  WriteSlices(2);
  // The name is a plain file name without a conversion, which the numeric style would refuse for a
  // volume. The limit of 3 does not matter either, although slice003.png does not exist.
  const auto image =
    readTypedImage<unsigned char, unsigned char, 2>(Path("slice002.png").string(), ImageSeriesReadStyle::NumericSeries, false, 0, 0, 3, nullptr);
  EXPECT_EQ((itk::Size<2>{{6, 5}}), image->GetLargestPossibleRegion().GetSize());
  // Slice 2 starts at 50 and x = 1 adds 1; slice001.png would give 1 here.
  EXPECT_EQ(50 + 1, image->GetPixel({{1, 0}}));
}

TEST_F(ImageReaderTest, PatternsWithOtherConversionsAreRefusedBeforeANameIsBuilt)
{
  WriteSlices(3);
  // In turn: a string conversion, two conversions, one that makes printf write through a pointer,
  // one that asks for a long, and none at all.
  for (const char *pattern : {"%s.png", "%d%d.png", "slice%n.png", "slice%ld.png", "slice.png"})
  {
    SCOPED_TRACE(pattern);
    const std::string file = Path(pattern).string();
    const std::string text = TextAfterThrower(FrameworkError([&] {
                                                readTypedImage<unsigned char, unsigned char, 3>(file, ImageSeriesReadStyle::NumericSeries,
                                                                                                false, 0, 0, 3, nullptr);
                                              }),
                                              "ImageReader");
    // The message repeats the full path with the pattern unexpanded, followed by the limit that
    // was passed.
    EXPECT_THAT(text, ::testing::StartsWith("Image reader is not correctly configured. Preparing a series reading of a numeric source "
                                            "no(!) files were found. Pattern: " +
                                            file + "; upperSeriesLimit: 3; the data file pattern"));
    EXPECT_THAT(text, HasSubstr("must hold exactly one whole-number conversion"));
  }
}

TEST_F(ImageReaderTest, NumericSeriesStopsAtTheFirstMissingFileAndNamesIt)
{
  WriteSlices(3);
  const std::string pattern = Path("slice%03d.png").string();
  const std::string text = TextAfterThrower(FrameworkError([&] {
                                              // With a limit of 5, both slice004.png and
                                              // slice005.png are missing; the message must name
                                              // the lower one.
                                              readTypedImage<unsigned char, unsigned char, 3>(pattern, ImageSeriesReadStyle::NumericSeries,
                                                                                              false, 0, 0, 5, nullptr);
                                            }),
                                            "ImageReader");
  EXPECT_EQ("Image reader is not correctly configured. A file of the numeric series does not exist. Pattern: " + pattern +
              "; upperSeriesLimit: 5; missing file: " + Path("slice004.png").string(),
            text);
}

TEST_F(ImageReaderTest, RescalingMapsTheIntensitiesOntoTheBounds)
{
  // Voxels from -7.5 to -7.5 + 4 + 30 (+ 40).
  WriteTestImage(MakeImage<float, 2>({{5, 4}}, -7.5f).GetPointer(), Path("plane.nrrd"));
  WriteTestImage(MakeImage<float, 3>({{5, 4, 3}}, -7.5f).GetPointer(), Path("volume.nrrd"));
  // The arguments after the style switch rescaling on and give the bounds 0 and 255; the second
  // 255 is the series limit, which has no bearing on a single file.
  const auto plane = readTypedImage<float, float, 2>(Path("plane.nrrd").string(), ImageSeriesReadStyle::SingleFile, true, 0, 255, 255, nullptr);
  const auto volume = readTypedImage<float, float, 3>(Path("volume.nrrd").string(), ImageSeriesReadStyle::SingleFile, true, 0, 255, 255, nullptr);
  // In the plane -7.5 becomes 0 and 26.5 becomes 255; in the volume 66.5 becomes 255. The bounds
  // must be met exactly.
  EXPECT_EQ(std::make_pair(0.0, 255.0), Extremes(plane.GetPointer()));
  EXPECT_EQ(std::make_pair(0.0, 255.0), Extremes(volume.GetPointer()));
}

TEST_F(ImageReaderDicomTest, AFileOfASeriesReadsThatSeries)
{
  std::vector<itk::MetaDataDictionary> dictionaries;
  // The named file is neither the first nor the last of its series. Extremes of 1000 and 1059
  // together with five dictionaries show that the whole series was read, not just this 4 x 3
  // slice.
  EXPECT_EQ(secondSeries, Extremes(ReadVolume(m_Series / "b004.dcm", ImageSeriesReadStyle::DicomSeries, &dictionaries).GetPointer()));
  EXPECT_EQ(5u, dictionaries.size());
  EXPECT_EQ(firstSeries, Extremes(ReadVolume(m_Series / "a002.dcm", ImageSeriesReadStyle::GdcmSeries).GetPointer()));
}

TEST_F(ImageReaderDicomTest, AFolderReadsItsFirstSeriesWithOrWithoutATrailingSeparator)
{
  // The output is attached and the debug mode set before the reads, so that the entries they log
  // can be captured.
  auto log = orvtest::CapturingLogOutput::New();
  orv::core::Logbook::addAdditionalLogOutput(log);
  orv::core::Logbook::setLogbookToDebugMode();
  for (const std::string &folder : {m_Series.string(), m_Series.string() + "/"})
    for (ImageSeriesReadStyle::Type style : {ImageSeriesReadStyle::Automatic, ImageSeriesReadStyle::DicomSeries})
    {
      SCOPED_TRACE(folder + " in style " + std::to_string(style));
      EXPECT_EQ(firstSeries, Extremes(ReadVolume(folder, style).GetPointer()));
    }
  // Pending entries have to reach the capturing output before they are copied below. The log level
  // is put back because the logbook is shared with other tests.
  orv::core::Logbook::flush();
  orv::core::Logbook::setLogbookToInfoMode();
  std::vector<std::string> entries = log->Entries();
  // One matching entry from the four reads is enough; the test does not ask for one per read.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::string &entry) {
    return entry.find("No file name specified. Use first DICOM series found in directory.") != std::string::npos;
  }));
}

TEST_F(ImageReaderDicomTest, ANameOfNoSeriesFailsAlsoWhenItEndsAnotherFileName)
{
  // "001.dcm" ends the names a001.dcm and b001.dcm, but no file has exactly this name.
  for (const fs::path &file : {m_Series / "001.dcm", m_Series / "none.dcm"})
  {
    SCOPED_TRACE(file);
    // The whole text is compared, so the search location has to be the path exactly as it was
    // passed in.
    EXPECT_EQ("Image reader is not correctly configured. Preparing a series reading of a DICOM source no(!) dicom files were found. "
              "search location: " +
                file.string(),
              TextAfterThrower(FrameworkError([&] { ReadVolume(file, ImageSeriesReadStyle::DicomSeries); }), "ImageReader"));
  }
}

TEST_F(ImageReaderDicomTest, AutomaticStyleTakesAnUpperCaseImaFileForASeries)
{
  const fs::path ima = Path("ima");
  fs::create_directories(ima);
  // The copies keep the content of the second series and change the name and the extension, so the
  // automatic style meets an upper-case .IMA.
  for (int k = 1; k <= 5; ++k)
    fs::copy_file(m_Series / ("b00" + std::to_string(k) + ".dcm"), ima / ("B00" + std::to_string(k) + ".IMA"));
  const auto volume = ReadVolume(ima / "B002.IMA", ImageSeriesReadStyle::Automatic);
  // Five slices show that the neighbouring files were read along with B002.IMA.
  EXPECT_EQ((itk::Size<3>{{4, 3, 5}}), volume->GetLargestPossibleRegion().GetSize());
  EXPECT_EQ(secondSeries, Extremes(volume.GetPointer()));
}


TEST_F(ImageReaderTest, AFolderHoldingAFileThatStopsGdcmIsRefusedNamingIt)
{
  // The damaged files' cases that are folders: each holds one file GDCM stops on.
  fs::create_directories(Path("hostile"));
  int folders = 0;
  for (const vexo_hostile::HostileFile &file : vexo_hostile::WriteHostileFiles(Path("hostile")))
  {
    // Cases that are single files are passed over, since this test reads folders.
    if (!fs::is_directory(file.path))
      continue;
    SCOPED_TRACE(file.label);
    ++folders;
    // The folder holds one file, so the first entry of the iterator is the damaged one; an empty
    // folder would leave nothing to dereference.
    const fs::path damaged = *fs::directory_iterator(file.path);
    EXPECT_THAT(TextAfterThrower(FrameworkError([&] { ReadVolume(file.path, ImageSeriesReadStyle::DicomSeries); }), "ImageReader"),
                ::testing::StartsWith("The file cannot be read. File: " + file.path.string() + "; Reason: the folder holds the file \"" +
                                      damaged.string() + "\", on which GDCM"));
  }
  // Guards against a loop that skips the cases and so passes without checking anything.
  EXPECT_EQ(2, folders);
}
