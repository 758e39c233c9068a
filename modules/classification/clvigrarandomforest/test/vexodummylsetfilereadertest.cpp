/*
 * Tests the label set reader through the I/O facade with files made in a scratch folder: a valid
 * NRRD file must come back with its geometry and voxels, a text file must be refused, and so must
 * a header that promises more data than there is. The last test reads the descriptions straight
 * from a reader object.
 */
#include "vexodummylsetfilereader.h"

#include <itkImageFileWriter.h>
#include <itkNrrdImageIO.h>

#include <fstream>

#include <gtest/gtest.h>

#include "vexocoreimage.h"
#include "vexoimagecast.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

namespace
{
  using LabelImage = itk::Image<unsigned char, 3>;

  TEST(DummyLsetFileReader, ReadsTheNrrdVoxelsOfALabelSetFile)
  {
    const vexotest::ScratchFolder folder("vexo-lset");
    auto written = LabelImage::New();
    LabelImage::SizeType size;
    // Three different sizes, like the different spacings and origins below, make a swapped axis
    // show up in the comparisons.
    size[0] = 4;
    size[1] = 3;
    size[2] = 2;
    written->SetRegions(size);
    LabelImage::SpacingType spacing;
    spacing[0] = 0.5;
    spacing[1] = 2;
    spacing[2] = 3;
    written->SetSpacing(spacing);
    LabelImage::PointType origin;
    origin[0] = 10;
    origin[1] = -5;
    origin[2] = 1;
    written->SetOrigin(origin);
    written->Allocate();
    // The 24 voxels get the values 0, 10, ... 230, which are distinct and still fit an unsigned
    // char.
    for (unsigned i = 0; i < 24; ++i)
      written->GetBufferPointer()[i] = static_cast<unsigned char>(i * 10);
    const std::string path = (folder.Path() / "labels.lset").string();
    auto writer = itk::ImageFileWriter<LabelImage>::New();
    writer->SetInput(written);
    // ITK picks a writer by file extension and does not know ".lset" as NRRD, so the format is set
    // by hand.
    writer->SetImageIO(itk::NrrdImageIO::New());
    writer->SetFileName(path);
    writer->Update();

    auto image = vexo::IOUtil::Load<vexo::Image>(path);
    // Fatal on purpose: the lines below dereference the image.
    ASSERT_TRUE(image.IsNotNull());
    EXPECT_EQ(image->GetDimension(), 3u);
    EXPECT_EQ(image->GetPixelType(0).GetComponentType(), itk::IOComponentEnum::UCHAR);
    LabelImage::Pointer read;
    vexo::CastToItkImage(image, read);
    EXPECT_EQ(read->GetLargestPossibleRegion().GetSize(), size);
    EXPECT_EQ(read->GetSpacing(), spacing);
    EXPECT_EQ(read->GetOrigin(), origin);
    for (unsigned i = 0; i < 24; ++i)
      EXPECT_EQ(read->GetBufferPointer()[i], i * 10) << "voxel " << i;
  }

  TEST(DummyLsetFileReader, AFileThatIsNoNrrdFails)
  {
    const vexotest::ScratchFolder folder("vexo-lset");
    const std::string path = (folder.Path() / "broken.lset").string();
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the load.
    std::ofstream(path) << "no label set\n";
    EXPECT_THROW(vexo::IOUtil::Load(path), vexo::Exception);
  }

  TEST(DummyLsetFileReader, AHeaderThatDeclaresMoreVoxelsThanItsDataFileHoldsIsRefusedBeforeAnyAllocation)
  {
    // 2000 x 2000 x 1000 shorts are 8e9 bytes, which ITK's reader would allocate (and fill) before
    // it finds the 1000 bytes of the data file.
    const vexotest::ScratchFolder folder("vexo-lset");
    const std::string path = (folder.Path() / "big.lset").string();
    std::ofstream(path) << "NRRD0004\ntype: short\ndimension: 3\nsizes: 2000 2000 1000\nendian: little\nencoding: raw\ndata file: d.raw\n";
    // The header names this file without a folder, which NRRD resolves against the header's own
    // folder, so both must lie side by side.
    std::ofstream(folder.Path() / "d.raw", std::ios::binary) << std::string(1000, '\0');
    // A try block in place of EXPECT_THROW gives access to the whole message, where both byte
    // counts matter: 1000 found, 2000 x 2000 x 1000 x 2 declared.
    try
    {
      vexo::IOUtil::Load(path);
      // Reached only if the load returns; without this line a reader that accepts the file would
      // pass the test.
      ADD_FAILURE() << "loaded";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_EQ("Cannot load \"" + path + "\" with the reader \"QUO LabelSetImage\": the file holds 1000 bytes of voxels, its header declares "
                "8000000000 (the file is cut short or its header is wrong)",
                std::string(error.GetDescription()));
    }
  }

  TEST(DummyLsetFileReader, DescribesItself)
  {
    vexo::DummyLsetFileReader reader;
    EXPECT_EQ(reader.GetDescription(), "QUO LabelSetImage");
    EXPECT_EQ(reader.GetMimeType().GetName(), reader.GetMimeTypePrefix() + "lset");
    EXPECT_EQ(reader.GetMimeType().GetCategory(), "Images");
    EXPECT_EQ(reader.GetMimeType().GetComment(), "Experimental QUO LabelSetImage");
    // The caller owns the clone, and the smart pointer deletes it.
    std::unique_ptr<vexo::DummyLsetFileReader> copy(reader.Clone());
    EXPECT_EQ(copy->GetDescription(), "QUO LabelSetImage");
  }
} // namespace
