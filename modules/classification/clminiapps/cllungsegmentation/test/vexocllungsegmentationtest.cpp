// Runs the built VexoCLLungSegmentation on phantoms and bad inputs written into a temporary folder
// and checks the exit code, the mask it writes and what it prints.

#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkRGBPixel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lungphantom.h"
#include "lungregiongrowing.h"
#include "vexoimagebridgeinstances.h"
#include "vexootsusegmentationfilter.h"
#include "vexoprogramtesthelpers.h"

namespace fs = std::filesystem;

namespace
{
  using vexotest::LungPhantom;
  using Tissue = LungPhantom::Tissue;
  using MaskType = itk::Image<unsigned char, 3>;

  // The centre index is (64/2, 64/2, 32/2) = (32, 32, 16). The first test expects exactly this
  // seed point in the log, so another size here needs another text there.
  const itk::Size<3> PhantomSize{{64, 64, 32}};

  // The writer chooses the file format from the extension of `path`. Nothing is written before
  // Update, which throws on failure and so fails the calling test.
  template <class TImage>
  void WriteImage(const TImage *image, const fs::path &path)
  {
    auto writer = itk::ImageFileWriter<TImage>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** A zero-filled ITK image of the given size. */
  template <class TImage>
  typename TImage::Pointer MakeImage(const typename TImage::SizeType &size)
  {
    auto image = TImage::New();
    image->SetRegions(size);
    // The argument true makes ITK zero the buffer; without it the voxels would be uninitialised.
    image->Allocate(true);
    return image;
  }

  // The reader converts the stored voxels to unsigned char, whatever type the file has. The
  // returned smart pointer keeps the image alive after the reader is gone.
  MaskType::Pointer ReadMask(const fs::path &path)
  {
    auto reader = itk::ImageFileReader<MaskType>::New();
    reader->SetFileName(path.string());
    reader->Update();
    return reader->GetOutput();
  }

  // GoogleTest builds a new fixture for each test, so the tests share no files. They hand bare
  // file names to the program and reach the same files through Path(), which relies on the program
  // running inside the scratch folder.
  class LungSegmentationProgram : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), LUNG_SEGMENTATION_PROGRAM, arguments);
    }
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }

    vexotest::ScratchFolder m_Folder{"vexo-lungsegmentation"};
  };

  /** Each text of `texts` appears in `log`, in this order. */
  void ExpectInOrder(const std::string &log, const std::vector<std::string> &texts)
  {
    // The search resumes behind the previous match, so a text that occurs only earlier in the log
    // counts as missing. Two equal texts in the list would need two occurrences.
    std::size_t from = 0;
    for (const std::string &text : texts)
    {
      const std::size_t at = log.find(text, from);
      // A failed ASSERT leaves only this helper: the calling test goes on with the failure
      // recorded.
      ASSERT_NE(at, std::string::npos) << "\"" << text << "\" missing after position " << from << " in:\n" << log;
      from = at + text.size();
    }
  }

  TEST_F(LungSegmentationProgram, MasksBothLungsAndTheTubeWithOrWithoutPadding)
  {
    // One voxel list for each pass, in the same scan order, so that the two masks can be compared
    // voxel by voxel after the loop.
    std::vector<std::vector<unsigned char>> masks;
    for (const bool padding : {true, false})
    {
      SCOPED_TRACE(padding ? "with padding" : "without padding");
      const LungPhantom phantom(PhantomSize, padding);
      WriteImage(phantom.MakeImage().GetPointer(), Path("chest.nrrd"));
      // Both passes use the same output name. Without the removal, a second run that wrote nothing
      // would be judged by the mask of the first.
      fs::remove(Path("lungs.nrrd"));

      const auto run = Run({"-i", "chest.nrrd", "-o", "lungs.nrrd"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      // A padded image has three classes and its lungs are in class 1, else two and class 0.
      const std::string minimum = padding ? "With Minimum at -3024 Offset is set to: 1" : "With Minimum at -1024 Offset is set to: 0";
      // The centre (32, 32, 16) lies in the tube: distance 0, nothing before it weighs 0.
      ExpectInOrder(run.out, {"Start Image Loading", "Loaded Image", minimum, "Calculated Otsu", "Seedpoint: [32, 32, 16]"});

      const auto mask = ReadMask(Path("lungs.nrrd"));
      // The loop below looks up the phantom's tissue by the mask's index, which makes sense only
      // if both grids have the same size.
      ASSERT_EQ(mask->GetLargestPossibleRegion().GetSize(), PhantomSize);
      std::size_t inBoth = 0, inMask = 0, inLungs = 0;
      std::map<Tissue, std::size_t> masked;
      std::vector<unsigned char> voxels;
      for (itk::ImageRegionConstIteratorWithIndex<MaskType> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const Tissue tissue = phantom.At(it.GetIndex());
        const bool lung = tissue == Tissue::Lung || tissue == Tissue::Tube;
        const bool on = it.Get() != 0;
        EXPECT_TRUE(it.Get() == 0 || it.Get() == 1);
        // A bool adds 0 or 1, so these sums count voxels.
        inLungs += lung;
        inMask += on;
        inBoth += lung && on;
        // The entry is created even when `on` is false, so a tissue that is never masked ends with
        // a count of 0.
        masked[tissue] += on;
        voxels.push_back(it.Get());
      }
      // This is the Dice overlap of mask and lungs. With 100 masked and 100 lung voxels, 95 in
      // common give 190 / 200 = 0.95 and pass, while 94 give 0.94 and fail. The factor 2.0 also
      // keeps the division in floating point.
      EXPECT_GE(2.0 * inBoth / (inMask + inLungs), 0.95) << inBoth << " of " << inMask << " masked voxels in the " << inLungs << " lung voxels";
      // In the pass without padding the phantom has no such voxel; operator[] then yields a new
      // entry of 0 and the check holds.
      EXPECT_EQ(masked[Tissue::Padding], 0u);
      EXPECT_EQ(masked[Tissue::Air], 0u);
      masks.push_back(voxels);
    }
    // Both entries exist here, because a failed ASSERT in the loop ends the test.
    EXPECT_TRUE(masks[0] == masks[1]) << "the padding changes the mask";
  }

  // Runs the Otsu filter in process, with the 128 bins and the `offset` + 1 thresholds the program
  // uses, to check the class numbers its offset rests on: lungs in class 1 with padding and in
  // class 0 without.
  TEST(LungPhantomOtsuClasses, PaddingAirAndLungsAndBodyFallIntoThreeClasses)
  {
    // With padding: two thresholds separate {padding}, {air, lungs} and {body}; without, one
    // threshold separates {air, lungs} from {body}.
    struct Case
    {
      bool padding;
      unsigned int thresholds;
      // The set holds each label met in a tissue, so an expected set of one label means that no
      // voxel of that tissue strayed into another class.
      std::map<Tissue, std::set<int>> classes;
    };
    // The second case has no entry for Padding. The map built below gets a key only for a tissue
    // that occurs, and comparing maps compares their keys too, so a stray padding voxel would fail
    // the test.
    const Case cases[] = {
      {true, 2, {{Tissue::Padding, {0}}, {Tissue::Air, {1}}, {Tissue::Lung, {1}}, {Tissue::Tube, {1}}, {Tissue::Body, {2}}}},
      {false, 1, {{Tissue::Air, {0}}, {Tissue::Lung, {0}}, {Tissue::Tube, {0}}, {Tissue::Body, {1}}}},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.padding ? "with padding" : "without padding");
      const LungPhantom phantom(PhantomSize, c.padding);
      vexo::Image::Pointer image;
      vexo::ItkImageToVexoImage(phantom.MakeImage().GetPointer(), image);
      auto otsu = vexo::OtsuSegmentationFilter::New();
      otsu->SetNumberOfThresholds(c.thresholds);
      otsu->SetNumberOfBins(128);
      otsu->SetInput(image);
      otsu->Update();
      const auto labels = vexo::ToItkImage<MaskType>(static_cast<const vexo::Image *>(otsu->GetOutput()));
      std::map<Tissue, std::set<int>> classes;
      for (itk::ImageRegionConstIteratorWithIndex<MaskType> it(labels, labels->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        classes[phantom.At(it.GetIndex())].insert(static_cast<int>(it.Get()));
      EXPECT_EQ(classes, c.classes);
    }
  }

  TEST_F(LungSegmentationProgram, FailuresWriteNoFile)
  {
    // A 4-D image, an RGB image, a text file and an image whose dark class lies outside the seed
    // window (x < 10 of 120, while the window covers x = 10..109 around the centre 60).
    using Image4D = itk::Image<short, 4>;
    WriteImage(MakeImage<Image4D>({{4, 4, 4, 2}}).GetPointer(), Path("4d.nrrd"));
    using RgbImage = itk::Image<itk::RGBPixel<unsigned char>, 3>;
    WriteImage(MakeImage<RgbImage>({{4, 4, 4}}).GetPointer(), Path("rgb.nrrd"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program runs.
    std::ofstream(Path("notes.txt")) << "not an image\n";
    auto farAway = MakeImage<itk::Image<short, 3>>({{120, 8, 8}});
    // Only two intensities occur: -1000 in 10 * 8 * 8 = 640 voxels and 40 in the other 7040. The
    // dark class therefore exists, but the search for a seed finds none of it.
    for (itk::ImageRegionIteratorWithIndex<itk::Image<short, 3>> it(farAway, farAway->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(it.GetIndex()[0] < 10 ? -1000 : 40);
    WriteImage(farAway.GetPointer(), Path("far.nrrd"));

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      int exitCode;
      std::string expected; // on stdout for -h, else on stderr
    };
    const Case cases[] = {
      {"help without input", {"-h", "-o", "lungs.nrrd"}, 0, "Dicom Loader"},
      {"4-D image", {"-i", "4d.nrrd", "-o", "lungs.nrrd"}, 1, "Error: Dimension 4 is not in (2)(3)"},
      {"RGB image", {"-i", "rgb.nrrd", "-o", "lungs.nrrd"}, 1, "Error: Pixel type "},
      {"no image", {"-i", "notes.txt", "-o", "lungs.nrrd"}, 1, "notes.txt"},
      {"no seed", {"-i", "far.nrrd", "-o", "lungs.nrrd"}, 1,
       std::string("Error: ") + vexo::lung::NoSeedText + vexo::lung::NoSeedInWindowText},
    };
    // The cases share one output name and nothing removes it in between, so a mask written by one
    // case would also fail the check in those after it.
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto run = Run(c.arguments);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      // The expected exit code selects the stream to search: stdout for the help text, stderr for
      // an error.
      EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.expected), std::string::npos) << run.out << run.err;
      EXPECT_FALSE(fs::exists(Path("lungs.nrrd")));
    }
  }
} // namespace
