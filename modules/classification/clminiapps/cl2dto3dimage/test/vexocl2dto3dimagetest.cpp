// Runs the built VexoCL2Dto3DImage on images written into a temporary folder.

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{
  // One byte per voxel, which lets the helpers below use the byte size as the voxel count.
  const vexo::PixelType UcharPixels = vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1);

  /** An unsigned char image of `sizes` with voxel values 1, 2, 3, ... */
  vexo::Image::Pointer Numbered(std::vector<unsigned int> sizes)
  {
    // Distinct values make a reordered or dropped voxel visible. They wrap to 0 at the 256th
    // voxel; the largest image here has 16.
    auto image = vexo::Image::New();
    image->InitializeLayout(UcharPixels, static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::ImageWriteAccessor write(image);
    auto *voxels = static_cast<unsigned char *>(write.GetData());
    for (std::uint64_t v = 0; v < image->GetByteSize(); ++v)
      voxels[v] = static_cast<unsigned char>(v + 1);
    return image;
  }

  // Copies the voxels out, so the result stays valid after the read accessor is gone. Suits
  // one-byte pixels only.
  std::vector<unsigned char> VoxelsOf(const vexo::Image *image)
  {
    vexo::ImageReadAccessor read(image);
    const auto *voxels = static_cast<const unsigned char *>(read.GetData());
    return std::vector<unsigned char>(voxels, voxels + image->GetByteSize());
  }

  // Each test gets a fixture, and thus a scratch folder, of its own. The tests write files through
  // Path and pass bare names to the program, which runs with that folder.
  class TwoDto3DProgram : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), TWO_D_TO_3D_PROGRAM, arguments);
    }
    std::string Path(const std::string &name) const { return (m_Folder.Path() / name).string(); }

    vexotest::ScratchFolder m_Folder{"vexo-2dto3d"};
  };

  TEST_F(TwoDto3DProgram, MakesA2DPictureOneSliceOfThreeDimensions)
  {
    const vexo::Image::Pointer picture = Numbered({4, 3});
    vexo::IOUtil::Save(picture, Path("picture.png"));
    const vexotest::ProgramRun run = Run({"-i", "picture.png", "-o", "volume.nrrd"});
    // Stops here on failure, with the program's error text, since there would be no volume to
    // load.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto volume = vexo::IOUtil::Load<vexo::Image>(Path("volume.nrrd"));
    ASSERT_TRUE(volume.IsNotNull());
    ASSERT_EQ(volume->GetDimension(), 3u);
    EXPECT_EQ(volume->GetDimension(0), 4u);
    EXPECT_EQ(volume->GetDimension(1), 3u);
    EXPECT_EQ(volume->GetDimension(2), 1u);
    EXPECT_EQ(volume->GetPixelType(0), UcharPixels);
    // The 12 voxels must come back in the same order; only the dimension is added.
    EXPECT_EQ(VoxelsOf(volume), VoxelsOf(picture));
  }

  TEST_F(TwoDto3DProgram, FailuresLeaveNoFileAndKeepAnEarlierOne)
  {
    vexo::IOUtil::Save(Numbered({2, 2, 2, 2}), Path("4d.nrrd"));
    vexo::IOUtil::Save(Numbered({4, 3}), Path("picture.png"));
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the program runs.
    std::ofstream(Path("earlier.nrrd")) << "earlier";
    std::ofstream(Path("points.mps")) << "<pointset version=\"1\"/>";
    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      const char *message;
    };
    // Three cases name earlier.nrrd as output, so the check after the loop covers them together.
    // In the last one the input is good and the save itself fails: /dev/full is a Linux device
    // that reports a full disk on writing.
    const Case cases[] = {
      {"missing input", {"-i", "nothere.png", "-o", "earlier.nrrd"}, "nothere.png\": no such file"},
      {"point set given as image", {"-i", "points.mps", "-o", "earlier.nrrd"}, "The loaded data is not an image"},
      {"4-D image", {"-i", "4d.nrrd", "-o", "earlier.nrrd"}, "only 2-D and 3-D images"},
      {"device as output", {"-i", "picture.png", "-o", "/dev/full"}, "/dev/full"},
    };
    for (const Case &c : cases)
    {
      const vexotest::ProgramRun run = Run(c.arguments);
      EXPECT_NE(run.exitCode, 0) << c.name;
      EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
    }
    EXPECT_EQ(vexotest::ReadFile(Path("earlier.nrrd")), "earlier");
  }
} // namespace
