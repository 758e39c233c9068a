// Runs the built VexoCLResampleImageToReference on small images written into a temporary folder
// and checks the exit code, the image it writes and what it prints.

#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageIOFactory.h>
#include <itkImageRegionConstIterator.h>
#include <itkRGBPixel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"

namespace fs = std::filesystem;

namespace
{
  /** Writes an image of T with the given sizes (2 or 3 axes), voxels in buffer order, spacing 1
   *  and the given origin of the first axis. */
  template <typename T, unsigned int D>
  std::function<void(const fs::path &)> Image(const std::vector<itk::SizeValueType> &sizes, const std::vector<T> &voxels, double originX = 0.0)
  {
    // Nothing is written until the returned function is called with a path. It captures by value,
    // because the vectors passed in a case table are temporaries that are gone by then.
    return [=](const fs::path &path) {
      using ImageType = itk::Image<T, D>;
      auto image = ImageType::New();
      typename ImageType::SizeType size;
      // Needs at least D entries in sizes; the voxel list may not be longer than their product.
      for (unsigned int d = 0; d < D; ++d)
        size[d] = sizes[d];
      image->SetRegions(size);
      image->Allocate(true);
      typename ImageType::PointType origin;
      origin.Fill(0.0);
      // Only x is shifted, which is enough to place the grids half a voxel apart or far from each
      // other.
      origin[0] = originX;
      image->SetOrigin(origin);
      std::copy(voxels.begin(), voxels.end(), image->GetBufferPointer());
      auto writer = itk::ImageFileWriter<ImageType>::New();
      writer->SetInput(image);
      writer->SetFileName(path.string());
      writer->Update();
    };
  }

  /** What a written image holds: component type, dimension, sizes and voxels as double. */
  struct Written
  {
    itk::IOComponentEnum component;
    unsigned int dimension;
    std::vector<itk::SizeValueType> sizes;
    std::vector<double> voxels;
  };

  // Reads the file twice: the header for what is really stored, then the voxels through a reader
  // for 3-D double. The second reader converts, so component type and dimension can only come from
  // the header.
  Written Read(const fs::path &path)
  {
    auto io = itk::ImageIOFactory::CreateImageIO(path.string().c_str(), itk::ImageIOFactory::IOFileModeEnum::ReadMode);
    io->SetFileName(path.string());
    io->ReadImageInformation();
    // Sizes and voxels start empty and are filled below.
    Written written{io->GetComponentType(), io->GetNumberOfDimensions(), {}, {}};
    for (unsigned int d = 0; d < written.dimension; ++d)
      written.sizes.push_back(io->GetDimensions(d));
    using VolumeType = itk::Image<double, 3>;
    // A 2-D file is read as a volume of one slice, so one reader serves both dimensions and the
    // voxels keep their buffer order.
    auto reader = itk::ImageFileReader<VolumeType>::New();
    reader->SetFileName(path.string());
    reader->Update();
    for (itk::ImageRegionConstIterator<VolumeType> it(reader->GetOutput(), reader->GetOutput()->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      written.voxels.push_back(it.Get());
    return written;
  }

  // GoogleTest creates a new fixture for each test, so each test has its own scratch folder. The
  // program gets that folder along with relative file names, while the checks use the full paths
  // from Path.
  class ResampleToReferenceProgram : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), RESAMPLE_TO_REFERENCE_PROGRAM, arguments);
    }
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }

    vexotest::ScratchFolder m_Folder{"vexo-resampletoreference"};
  };

  TEST_F(ResampleToReferenceProgram, ResultTakesTheReferencesGridAndPixelType)
  {
    using C = itk::IOComponentEnum;
    struct Case
    {
      const char *name;
      std::function<void(const fs::path &)> reference, moving;
      Written expected;
    };
    // In the third case the moving image starts at x = 1000, so no reference voxel meets it and
    // the result is 0, not the reference's 9. In the last case -4.0 clamps to 0 and 5.5 truncates
    // to 5 in unsigned char.
    const Case cases[] = {
      // Converted to unsigned char before the interpolation: 0.4 truncates to 0, 300.7 clamps to 255.
      {"double onto unsigned char", Image<unsigned char, 3>({2, 1, 1}, {7, 7}), Image<double, 3>({2, 1, 1}, {0.4, 300.7}),
       {C::UCHAR, 3, {2, 1, 1}, {0.0, 255.0}}},
      // The reference's voxels lie half-way between the moving voxels 0, 10, 20, 30.
      {"half-voxel shift", Image<float, 3>({3, 1, 1}, {0.0f, 0.0f, 0.0f}, 0.5), Image<float, 3>({4, 1, 1}, {0.0f, 10.0f, 20.0f, 30.0f}),
       {C::FLOAT, 3, {3, 1, 1}, {5.0, 15.0, 25.0}}},
      {"no overlap", Image<short, 3>({3, 2, 2}, std::vector<short>(12, 9)), Image<int, 3>({2, 2, 2}, std::vector<int>(8, 5), 1000.0),
       {C::SHORT, 3, {3, 2, 2}, std::vector<double>(12, 0.0)}},
      {"2-D", Image<unsigned char, 2>({3, 2}, std::vector<unsigned char>(6, 0)), Image<double, 2>({3, 2}, {1.0, 2.0, 3.0, -4.0, 5.5, 6.0}),
       {C::UCHAR, 2, {3, 2}, {1.0, 2.0, 3.0, 0.0, 5.0, 6.0}}},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      // Both inputs are overwritten in each round under the same names.
      c.reference(Path("fix.nrrd"));
      c.moving(Path("moving.nrrd"));
      // The output folder is emptied as well; otherwise the result of the previous case could pass
      // for this one.
      fs::remove_all(Path("out"));
      fs::create_directory(Path("out"));

      const auto run = Run({"-f", "fix.nrrd", "-m", "moving.nrrd", "-o", "out/result.nrrd"});
      // Stops on failure, since there would be no result file to read below.
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(run.out.find("writing result to: out/result.nrrd"), std::string::npos) << run.out;
      // Exactly the "output" path, nothing beside it.
      std::vector<std::string> files;
      for (const auto &entry : fs::directory_iterator(Path("out")))
        files.push_back(entry.path().filename().string());
      // Comparing the whole list catches a missing result as well as an extra file.
      EXPECT_EQ(files, std::vector<std::string>{"result.nrrd"});

      const Written written = Read(Path("out/result.nrrd"));
      EXPECT_EQ(written.component, c.expected.component);
      // Taken from the header, so a 2-D result saved as a volume of one slice would fail here.
      EXPECT_EQ(written.dimension, c.expected.dimension);
      EXPECT_EQ(written.sizes, c.expected.sizes);
      // Exact comparison works because the expected values have exact binary forms: half-way
      // between 10 and 20 the weights are 0.5 each, which gives 15.
      EXPECT_EQ(written.voxels, c.expected.voxels);
    }
  }

  TEST_F(ResampleToReferenceProgram, FailuresWriteNoFile)
  {
    // Image only returns a writer function, so it is called at once with the path. These two files
    // are valid images and differ in dimension, which makes them usable together for the mismatch
    // case.
    Image<short, 3>({2, 2, 2}, std::vector<short>(8, 1))(Path("volume.nrrd"));
    Image<short, 2>({2, 2}, std::vector<short>(4, 1))(Path("slice.nrrd"));
    using RgbImage = itk::Image<itk::RGBPixel<unsigned char>, 3>;
    // A valid 3-D image whose voxels are not scalar, so the refusal must come from its pixel type
    // and not from its dimension or from reading it.
    auto rgb = RgbImage::New();
    rgb->SetRegions(RgbImage::SizeType{{2, 2, 2}});
    rgb->Allocate(true);
    auto writer = itk::ImageFileWriter<RgbImage>::New();
    writer->SetInput(rgb);
    writer->SetFileName(Path("rgb.nrrd").string());
    writer->Update();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program runs.
    std::ofstream(Path("notes.txt")) << "not an image\n";

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      int exitCode;
      std::string expected; // on stdout for -h, else on stderr
    };
    // The refused cases pair one unsuitable file with volume.nrrd, so the error can be traced to
    // that file. The help case leaves out the moving image and the output and still has to exit
    // with 0.
    const Case cases[] = {
      {"help", {"-h", "-f", "volume.nrrd"}, 0, "Resample Image To Reference"},
      {"RGB reference", {"-f", "rgb.nrrd", "-m", "volume.nrrd", "-o", "result.nrrd"}, 1, "Error: Pixel type "},
      {"moving of another dimension", {"-f", "volume.nrrd", "-m", "slice.nrrd", "-o", "result.nrrd"}, 1,
       "Error: Invalid value \"slice.nrrd\" for \"moving\": the moving image has 2 dimensions, the reference image (\"fix\") 3"},
      {"reference holds no image", {"-f", "notes.txt", "-m", "volume.nrrd", "-o", "result.nrrd"}, 1, "notes.txt"},
      {"moving holds no image", {"-f", "volume.nrrd", "-m", "notes.txt", "-o", "result.nrrd"}, 1, "notes.txt"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto run = Run(c.arguments);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      // Help goes to stdout and errors to stderr, so the exit code expected for the case picks the
      // stream to search.
      EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.expected), std::string::npos) << run.out << run.err;
      // No case may leave a result, and none does so for the next one, so the folder needs no
      // clearing between rounds.
      EXPECT_FALSE(fs::exists(Path("result.nrrd")));
    }
  }
} // namespace
