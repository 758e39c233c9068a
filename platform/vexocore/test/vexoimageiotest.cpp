#include "vexoiotesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexodicomseriestesthelpers.h"
#include "vexohostilefiles.h"

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"

#include <itkGDCMImageIO.h>
#include <itkImage.h>
#include <itkImageRegionIterator.h>
#include <itkImageSeriesWriter.h>
#include <itkMetaDataObject.h>
#include <itkNumericSeriesFileNames.h>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

namespace
{
  namespace fs = std::filesystem;
  using Matrix = vexo::BaseGeometry::MatrixType;

  vexo::PixelType Scalar(itk::IOComponentEnum component) { return vexo::MakePixelType(component, itk::IOPixelEnum::SCALAR, 1); }

  /** Rotation by 30 degrees about z followed by 45 degrees about x: orthonormal, no axis aligned. */
  Matrix RotatedDirection()
  {
    const double a = M_PI / 6, b = M_PI / 4;
    Matrix z, x;
    z.SetIdentity();
    x.SetIdentity();
    z[0][0] = std::cos(a), z[0][1] = -std::sin(a), z[1][0] = std::sin(a), z[1][1] = std::cos(a);
    x[1][1] = std::cos(b), x[1][2] = -std::sin(b), x[2][1] = std::sin(b), x[2][2] = std::cos(b);
    return x * z;
  }

  /** An image of the given layout whose bytes are (i * 37 + 11) mod 128: below 128, so no float or
   *  double made of them is a NaN, and every byte differs from its neighbours. */
  vexo::Image::Pointer MakeImage(const vexo::PixelType &type, std::vector<unsigned int> sizes)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::ImageWriteAccessor access(image);
    auto *bytes = static_cast<unsigned char *>(access.GetData());
    for (std::uint64_t i = 0; i < image->GetByteSize(); ++i)
      bytes[i] = static_cast<unsigned char>((i * 37 + 11) % 128);
    return image;
  }

  /** Direction x diag(spacing) as index-to-world matrix, with the origin, on every time step. */
  void SetGeometry(vexo::Image &image, const Matrix &direction, const vexo::Vector3D &spacing, const vexo::Point3D &origin)
  {
    for (unsigned int t = 0; t < image.GetTimeSteps(); ++t)
    {
      vexo::BaseGeometry *geometry = image.GetGeometry(t);
      auto transform = vexo::BaseGeometry::TransformType::New();
      Matrix matrix;
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
          matrix[r][c] = direction[r][c] * spacing[c];
      transform->SetMatrix(matrix);
      transform->SetOffset(origin.GetVectorFromOrigin());
      geometry->SetIndexToWorldTransform(transform);
    }
  }

  vexo::Image::Pointer MakeOrientedVolume(const vexo::PixelType &type = Scalar(itk::IOComponentEnum::SHORT))
  {
    auto image = MakeImage(type, {5, 4, 3});
    SetGeometry(*image, RotatedDirection(), vexo::Vector3D(std::array<double, 3>{0.5, 0.75, 2.5}.data()), vexo::Point3D(std::array<double, 3>{-10.5, 20.25, 3.125}.data()));
    return image;
  }

  bool SameVoxels(const vexo::Image &a, const vexo::Image &b)
  {
    vexo::ImageReadAccessor readA{vexo::Image::ConstPointer(&a)}, readB{vexo::Image::ConstPointer(&b)};
    return a.GetByteSize() == b.GetByteSize() && std::memcmp(readA.GetData(), readB.GetData(), a.GetByteSize()) == 0;
  }

  void ExpectSameLayout(const vexo::Image &expected, const vexo::Image &actual)
  {
    EXPECT_EQ(actual.GetPixelType(0), expected.GetPixelType(0)) << actual.GetPixelType(0).GetPixelTypeAsString();
    ASSERT_EQ(actual.GetDimension(), expected.GetDimension());
    for (unsigned int i = 0; i < expected.GetDimension(); ++i)
      EXPECT_EQ(actual.GetDimension(i), expected.GetDimension(i)) << "axis " << i;
    EXPECT_TRUE(SameVoxels(expected, actual));
  }

  void ExpectSameGeometry(const vexo::BaseGeometry &expected, const vexo::BaseGeometry &actual, double tolerance)
  {
    const Matrix &e = expected.GetIndexToWorldTransform()->GetMatrix();
    const Matrix &a = actual.GetIndexToWorldTransform()->GetMatrix();
    for (unsigned int r = 0; r < 3; ++r)
    {
      for (unsigned int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[r][c], e[r][c], tolerance) << "matrix " << r << "," << c;
      EXPECT_NEAR(actual.GetOrigin()[r], expected.GetOrigin()[r], tolerance) << "origin " << r;
    }
  }

  vexo::Image::Pointer LoadOneImage(const std::string &path)
  {
    const auto loaded = vexo::IOUtil::Load(path);
    EXPECT_EQ(loaded.size(), 1u);
    return loaded.empty() ? nullptr : dynamic_cast<vexo::Image *>(loaded[0].GetPointer());
  }

  using VexoImageIOTest = vexo_io_test::TemporaryFolderTest;
} // namespace

TEST_F(VexoImageIOTest, OrientedVolumeRoundTripsThroughEveryVolumeFormat)
{
  const struct
  {
    const char *file;
    std::vector<std::string> files; // what the save leaves in the folder
    double tolerance;               // NIfTI keeps its geometry in single precision
  } cases[] = {
    {"v.nrrd", {"v.nrrd"}, 1e-12},
    {"v.nhdr", {"v.nhdr", "v.raw"}, 1e-12},
    {"v.mha", {"v.mha"}, 1e-12},
    {"v.mhd", {"v.mhd", "v.raw"}, 1e-12},
    {"v.nii", {"v.nii"}, 1e-6},
    {"v.nii.gz", {"v.nii.gz"}, 1e-6},
    {"v.tif", {"v.tif"}, -1}, // TIFF keeps no orientation: voxels only
  };
  const auto image = MakeOrientedVolume();
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    vexo::IOUtil::Save(image, PathOf(c.file));
    EXPECT_EQ(Entries(), c.files);
    auto loaded = LoadOneImage(PathOf(c.file));
    ASSERT_TRUE(loaded);
    ExpectSameLayout(*image, *loaded);
    if (c.tolerance > 0)
      ExpectSameGeometry(*image->GetGeometry(0), *loaded->GetGeometry(0), c.tolerance);
    for (const std::string &file : c.files)
      fs::remove(PathOf(file));
  }
}

TEST_F(VexoImageIOTest, PixelTypesAreKept)
{
  const std::vector<std::string> both = {"p.nrrd", "p.mha"};
  const struct
  {
    vexo::PixelType type;
    std::vector<std::string> files;
  } cases[] = {
    {Scalar(itk::IOComponentEnum::UCHAR), both},
    {Scalar(itk::IOComponentEnum::CHAR), both},
    {Scalar(itk::IOComponentEnum::USHORT), both},
    {Scalar(itk::IOComponentEnum::SHORT), both},
    {Scalar(itk::IOComponentEnum::UINT), both},
    {Scalar(itk::IOComponentEnum::INT), both},
    {Scalar(itk::IOComponentEnum::FLOAT), both},
    {Scalar(itk::IOComponentEnum::DOUBLE), both},
    {vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::VECTOR, 2), both},
    {vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), {"p.nrrd"}}, // MetaImage knows no RGB, only vectors
  };
  for (const auto &c : cases)
    for (const std::string &file : c.files)
    {
      SCOPED_TRACE(c.type.GetPixelTypeAsString() + " " + file);
      const auto image = MakeOrientedVolume(c.type);
      vexo::IOUtil::Save(image, PathOf(file));
      auto loaded = LoadOneImage(PathOf(file));
      ASSERT_TRUE(loaded);
      ExpectSameLayout(*image, *loaded);
    }
}

TEST_F(VexoImageIOTest, RunLengthBmpFilesLoadWhileTheirCodesStayInTheImage)
{
  // A 4 x 2 image of greys (colour pixels, all three channels the grey). ITK's reader starts at
  // the last row of its buffer and writes each pixel at row * 4 + column; a run longer than its
  // row goes on in the next row of the buffer. Each load runs in a child process: ITK's reader
  // wrote past the image on codes that leave it.
  using vexo_hostile::Bytes;
  const Bytes end("\0\1", 2), rowEnd("\0\0", 2);
  const struct
  {
    const char *label;
    Bytes codes;
    const char *expected; // the pixels in buffer order, or part of the refusal
  } cases[] = {
    // Row 1: a run of four 9s; row 0: the absolute pixels 1 2 3 (padded to an even count), then a run of one 5.
    {"runs, a row end and absolute pixels", Bytes("\x04\x09", 2) + rowEnd + Bytes("\0\3\1\2\3\0\x01\x05", 8) + end, "1 2 3 5 9 9 9 9"},
    // From row 0 a run of eight 3s fills both rows, the buffer to its last byte.
    {"a run through both rows", rowEnd + Bytes("\x08\x03", 2) + end, "3 3 3 3 3 3 3 3"},
    // One pixel more than the buffer holds.
    {"a run one pixel past the image", rowEnd + Bytes("\x09\x03", 2) + end, "outside its 4 x 2 pixels"},
    // A second row end leaves row 0 below the image; the run after it would be written before the buffer.
    {"a run below the first row", rowEnd + rowEnd + Bytes("\x01\x03", 2) + end, "outside its 4 x 2 pixels"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    const std::string path = PathOf(std::string(c.label) + ".bmp");
    vexo_hostile::WriteBytes(path, vexo_hostile::PaletteBmpFile(4, 2, 1, c.codes));
    const vexo_io_test::Guarded loaded = vexo_io_test::RunGuarded([&] {
      vexo::Image::Pointer image = LoadOneImage(path);
      vexo::ImageReadAccessor access{vexo::Image::ConstPointer(image)};
      const auto *bytes = static_cast<const unsigned char *>(access.GetData());
      std::string pixels;
      for (std::size_t i = 0; i < 8; ++i)
        pixels += (i ? " " : "") + std::to_string(bytes[3 * i]);
      return image->GetPixelType(0).GetNumberOfComponents() == 3 ? pixels : std::string("not a colour image");
    });
    ASSERT_TRUE(loaded.finished) << loaded.text;
    EXPECT_THAT(loaded.text, ::testing::HasSubstr(c.expected));
  }
}

TEST_F(VexoImageIOTest, PlanarImagesStayPlanarWithThreeGeometryAxes)
{
  auto image = MakeImage(Scalar(itk::IOComponentEnum::UCHAR), {5, 4});
  Matrix identity;
  identity.SetIdentity();
  SetGeometry(*image, identity, vexo::Vector3D(std::array<double, 3>{0.5, 2.0, 1.0}.data()), vexo::Point3D(std::array<double, 3>{1.0, -2.0, 0.0}.data()));

  vexo::IOUtil::Save(image, PathOf("flat.png"));
  auto png = LoadOneImage(PathOf("flat.png"));
  ASSERT_TRUE(png);
  ExpectSameLayout(*image, *png);

  // NRRD keeps the in-plane geometry; the third axis has spacing 1 and origin 0.
  vexo::IOUtil::Save(image, PathOf("flat.nrrd"));
  auto nrrd = LoadOneImage(PathOf("flat.nrrd"));
  ASSERT_TRUE(nrrd);
  ExpectSameLayout(*image, *nrrd);
  ExpectSameGeometry(*image->GetGeometry(0), *nrrd->GetGeometry(0), 1e-12);

  // A volume of one slice fits a 2-D format and comes back 2-D.
  auto slab = MakeImage(Scalar(itk::IOComponentEnum::UCHAR), {5, 4, 1});
  vexo::IOUtil::Save(slab, PathOf("slab.png"));
  auto slabPng = LoadOneImage(PathOf("slab.png"));
  ASSERT_TRUE(slabPng);
  EXPECT_EQ(slabPng->GetDimension(), 2u);
  EXPECT_TRUE(SameVoxels(*slab, *slabPng));
}

TEST_F(VexoImageIOTest, TimeSeriesKeepsItsTimeSteps)
{
  auto image = MakeImage(Scalar(itk::IOComponentEnum::SHORT), {3, 2, 2, 4});
  SetGeometry(*image, RotatedDirection(), vexo::Vector3D(std::array<double, 3>{0.5, 0.75, 2.5}.data()), vexo::Point3D(std::array<double, 3>{1.0, 2.0, 3.0}.data()));
  for (const char *file : {"t.nrrd", "t.mha", "t.nii.gz"})
  {
    SCOPED_TRACE(file);
    vexo::IOUtil::Save(image, PathOf(file));
    auto loaded = LoadOneImage(PathOf(file));
    ASSERT_TRUE(loaded);
    ExpectSameLayout(*image, *loaded);
    EXPECT_EQ(loaded->GetTimeSteps(), 4u);
    ExpectSameGeometry(*image->GetGeometry(3), *loaded->GetGeometry(3), 1e-6);
  }
}

namespace
{
  namespace fs = std::filesystem;
  using vexotest::DicomVolume;
  using vexotest::WriteDicomSeries;

  bool SameVoxels(const DicomVolume &expected, const vexo::Image &actual)
  {
    vexo::ImageReadAccessor read{vexo::Image::ConstPointer(&actual)};
    const std::size_t bytes = expected.GetLargestPossibleRegion().GetNumberOfPixels() * sizeof(short);
    return actual.GetByteSize() == bytes && std::memcmp(read.GetData(), expected.GetBufferPointer(), bytes) == 0;
  }
} // namespace

TEST_F(VexoImageIOTest, DicomFolderLoadsOneImagePerSeries)
{
  const auto volume = WriteDicomSeries(m_Folder, "a", "1.2.826.0.1.3680043.2.1125.7.1", 100);

  auto image = LoadOneImage(m_Folder.string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixelType(0), Scalar(itk::IOComponentEnum::SHORT));
  ASSERT_EQ(image->GetDimension(), 3u);
  EXPECT_EQ((std::vector<unsigned int>{image->GetDimension(0), image->GetDimension(1), image->GetDimension(2)}),
            (std::vector<unsigned int>{4, 3, 5}));
  EXPECT_TRUE(SameVoxels(*volume, *image));
  // Slice spacing comes from the slice positions: 30, 32, ... 38.
  const vexo::Vector3D spacing = image->GetGeometry(0)->GetSpacing();
  EXPECT_NEAR(spacing[0], 0.7, 1e-9);
  EXPECT_NEAR(spacing[1], 0.8, 1e-9);
  EXPECT_NEAR(spacing[2], 2.0, 1e-9);
  EXPECT_NEAR(image->GetGeometry(0)->GetOrigin()[2], 30.0, 1e-9);

  // One file alone is one slice of the series: slice 2 holds values 100 + 24 ... 100 + 35.
  auto slice = LoadOneImage((m_Folder / "a003.dcm").string());
  ASSERT_TRUE(slice);
  EXPECT_EQ(slice->GetDimension(0), 4u);
  EXPECT_EQ(slice->GetDimension(1), 3u);
  EXPECT_EQ(slice->GetDimension(2), 1u);
  vexo::ImageReadAccessor read{vexo::Image::ConstPointer(slice)};
  EXPECT_EQ(static_cast<const short *>(read.GetData())[0], 124);

  WriteDicomSeries(m_Folder, "b", "1.2.826.0.1.3680043.2.1125.7.2", -50);
  EXPECT_EQ(vexo::IOUtil::Load(m_Folder.string()).size(), 2u);
}

TEST_F(VexoImageIOTest, FolderWithoutDicomFailsWithReason)
{
  WriteText(PathOf("notes.txt"), "no images here");
  try
  {
    vexo::IOUtil::Load(m_Folder.string());
    FAIL() << "a folder without DICOM loaded";
  }
  catch (const vexo::Exception &error)
  {
    EXPECT_THAT(error.GetDescription(), ::testing::HasSubstr("holds no DICOM series"));
  }
}

namespace
{
  /** An image of noise that no compression shrinks much. */
  vexo::Image::Pointer MakeNoise(std::vector<unsigned int> sizes)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(Scalar(itk::IOComponentEnum::UCHAR), static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::ImageWriteAccessor access(image);
    auto *bytes = static_cast<unsigned char *>(access.GetData());
    std::uint32_t state = 2463534242u;
    for (std::uint64_t i = 0; i < image->GetByteSize(); ++i)
    {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      bytes[i] = static_cast<unsigned char>(state);
    }
    return image;
  }
} // namespace

TEST_F(VexoImageIOTest, SaveOnAFullFileSystemFailsAndKeepsTheEarlierFile)
{
  vexotest::SmallFileSystem disk(m_Folder / "disk", 128 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  const auto volume = MakeNoise({64, 64, 128});
  const auto picture = MakeNoise({724, 724});
  for (const char *file : {"v.nrrd", "v.nhdr", "v.nii", "v.nii.gz", "v.mha", "v.mhd", "v.tif", "p.png", "p.jpg", "p.bmp", "p.tif"})
  {
    SCOPED_TRACE(file);
    const std::string path = (disk.Path() / file).string();
    WriteText(path, "earlier content");
    try
    {
      vexo::IOUtil::Save(file[0] == 'p' ? picture : volume, path);
      ADD_FAILURE() << "saved onto a full file system";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), ::testing::HasSubstr("\"" + path + "\""));
    }
    EXPECT_EQ(vexotest::ReadFile(path), "earlier content");
    EXPECT_EQ(Entries(disk.Path()), std::vector<std::string>{file});
    fs::remove(path);
  }
}

TEST_F(VexoImageIOTest, SaveOfASmallFileOntoAFullFileSystemFailsAndKeepsTheEarlierFile)
{
  // A file smaller than the C library's buffer reaches the disk only when it is closed, a failure
  // that some writers do not check.
  vexotest::SmallFileSystem disk(m_Folder / "disk", 64 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  const auto volume = MakeNoise({4, 4, 4});
  const auto picture = MakeNoise({4, 4});
  for (const std::string file : {"v.nrrd", "v.nhdr", "v.nii", "v.nii.gz", "v.mha", "v.mhd", "v.tif", "p.png", "p.jpg", "p.bmp", "p.tif"})
  {
    SCOPED_TRACE(file);
    const std::string path = (disk.Path() / file).string();
    WriteText(path, "earlier content");
    {
      std::ofstream filler(disk.Path() / "filler", std::ios::binary);
      const std::string block(512, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush())
      {
      }
    }
    try
    {
      vexo::IOUtil::Save(file[0] == 'p' ? picture : volume, path);
      ADD_FAILURE() << "saved onto a full file system";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), ::testing::HasSubstr("\"" + path + "\""));
    }
    EXPECT_EQ(vexotest::ReadFile(path), "earlier content");
    EXPECT_EQ(Entries(disk.Path()), (std::vector<std::string>{"filler", file}));
    for (const auto &entry : fs::directory_iterator(disk.Path()))
      fs::remove_all(entry.path());
  }
}
