/*
 * Sends ramp images of eight pixel types, in 2-D and 3-D, through the ITK bridge and a file, and
 * checks that pixels, type, size and geometry come back. The test is parameterised by file format,
 * and its body runs the same check for each type and dimension in turn. One check follows a single
 * chain: toolkit image, ITK view on its memory, copied toolkit image, file, loaded image. The
 * loaded image is compared with the first one, so a loss at any step shows at the end.
 */
#include "vexobridgetesthelpers.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"
#include "vexoioutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <limits>
#include <typeinfo>

namespace fs = std::filesystem;

namespace
{
  // Rotation of 30 degrees about (1, 1, 1) / sqrt(3): orthonormal, with no zero entry.
  vexo::BaseGeometry::MatrixType RotatedDirection(unsigned int dimension)
  {
    vexo::BaseGeometry::MatrixType r;
    r.SetIdentity();
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // In 2-D the turn is about the z axis instead, since the upper 2x2 block of the 3-D rotation
    // would not be orthonormal by itself.
    if (dimension == 2)
    {
      r[0][0] = c; r[0][1] = -s; r[1][0] = s; r[1][1] = c;
      return r;
    }
    // Rodrigues' formula, with t = 1 - cos. As the axis components are equal, the diagonal is
    // 0.0447 + 0.8660 = 0.9107 and the other entries are 0.0447 - 0.2887 = -0.2440 or 0.0447 +
    // 0.2887 = 0.3333.
    const double k = 1.0 / std::sqrt(3.0), t = 1 - c;
    const double x = k, y = k, z = k;
    r[0][0] = t * x * x + c;     r[0][1] = t * x * y - s * z; r[0][2] = t * x * z + s * y;
    r[1][0] = t * x * y + s * z; r[1][1] = t * y * y + c;     r[1][2] = t * y * z - s * x;
    r[2][0] = t * x * z - s * y; r[2][1] = t * y * z + s * x; r[2][2] = t * z * z + c;
    return r;
  }

  struct Format
  {
    // Must start with a dot: it is appended to the bare file name, and the test name drops its
    // first character.
    const char *extension;
    // NRRD and MetaImage keep doubles: the geometry comes back up to the rounding of splitting the
    // index-to-world matrix into spacing and direction. NIfTI keeps its geometry in 32-bit floats.
    double tolerance;
  };

  class RoundTrip : public ::testing::TestWithParam<Format>
  {
  protected:
    void SetUp() override
    {
      folder = fs::temp_directory_path() / ("vexo-roundtrip-" + std::to_string(::getpid()));
      fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    template <typename T, unsigned int D>
    void Check()
    {
      SCOPED_TRACE(std::string(typeid(T).name()) + " " + std::to_string(D) + "-D " + GetParam().extension);
      const double tolerance = GetParam().tolerance;
      // The axes differ in length, so swapped axes cannot pass the size check.
      std::vector<unsigned int> dims = D == 2 ? std::vector<unsigned int>{5, 4} : std::vector<unsigned int>{5, 4, 3};
      auto image = vexotest::MakeRampImage<T>(dims);
      vexo::BaseGeometry::MatrixType direction = RotatedDirection(D);
      const double spacing[3] = {0.5, 1.25, D == 2 ? 1.0 : 3.0};
      vexo::BaseGeometry::MatrixType m;
      // Column c is axis c scaled by its spacing, so the column's length gives the spacing back;
      // scaling rows instead would shear the axes.
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
          m[r][c] = direction[r][c] * spacing[c];
      image->GetGeometry(0)->GetIndexToWorldTransform()->SetMatrix(m);
      vexo::Point3D origin;
      origin[0] = -12.5; origin[1] = 3.75; origin[2] = D == 2 ? 0.0 : 100.125;
      image->GetGeometry(0)->SetOrigin(origin);

      // The view shares the toolkit image's memory: a write through it is seen by the image.
      auto view = vexo::ToItkImage<itk::Image<T, D>>(image.GetPointer());
      typename itk::Image<T, D>::IndexType first;
      first.Fill(0);
      view->SetPixel(first, static_cast<T>(42));
      {
        vexo::ImageReadAccessor read(image.GetPointer());
        ASSERT_EQ(static_cast<const T *>(read.GetData())[0], static_cast<T>(42));
      }
      for (unsigned int r = 0; r < D; ++r)
        for (unsigned int c = 0; c < D; ++c)
          ASSERT_NEAR(view->GetDirection()[r][c], direction[r][c], 1e-12);

      // Back into a new toolkit image (a copy), then through the file.
      vexo::Image::Pointer copy;
      vexo::ItkImageToVexoImage(view.GetPointer(), copy);
      view = nullptr;
      // Every type and dimension reuses this name within a format, so a file left from the
      // preceding check would fail the pixel type comparison.
      const fs::path file = folder / (std::string("image") + GetParam().extension);
      vexo::IOUtil::Save(copy.GetPointer(), file.string());
      auto loaded = vexo::IOUtil::Load<vexo::Image>(file.string());
      ASSERT_TRUE(loaded);

      EXPECT_EQ(loaded->GetPixelType(0), vexo::ScalarPixelTypeOf<T>());
      ASSERT_EQ(loaded->GetDimension(), D);
      for (unsigned int i = 0; i < D; ++i)
        EXPECT_EQ(loaded->GetDimension(static_cast<int>(i)), dims[i]);
      const auto loadedMatrix = loaded->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix();
      const auto loadedOrigin = loaded->GetGeometry(0)->GetOrigin();
      for (unsigned int r = 0; r < 3; ++r)
      {
        // The origin reaches 100.125 while matrix entries stay within 3, hence the wider bound:
        // 1e-6 becomes 1e-4 for NIfTI, where neighbouring floats near 100 lie about 7.6e-6 apart.
        EXPECT_NEAR(loadedOrigin[r], origin[r], tolerance * 100);
        for (unsigned int c = 0; c < 3; ++c)
          EXPECT_NEAR(loadedMatrix[r][c], m[r][c], tolerance) << r << "," << c;
      }
      vexo::ImageReadAccessor original(image.GetPointer());
      vexo::ImageReadAccessor read(loaded.GetPointer());
      EXPECT_EQ(0, std::memcmp(original.GetData(), read.GetData(), image->GetByteSize()));
    }

    template <unsigned int D>
    void CheckAllTypes()
    {
      Check<char, D>();
      Check<unsigned char, D>();
      Check<short, D>();
      Check<unsigned short, D>();
      Check<int, D>();
      Check<unsigned int, D>();
      Check<float, D>();
      Check<double, D>();
    }

    fs::path folder;
  };
} // namespace

TEST_P(RoundTrip, AllPixelTypesInTwoAndThreeDimensions)
{
  CheckAllTypes<2>();
  CheckAllTypes<3>();
}

INSTANTIATE_TEST_SUITE_P(Formats,
                         RoundTrip,
                         ::testing::Values(Format{".nrrd", 1e-14}, Format{".mha", 1e-14}, Format{".nii.gz", 1e-6}),
                         [](const auto &info) {
                           // Skips the leading dot; GoogleTest takes only letters, digits and
                           // underscores here, so ".nii.gz" becomes "nii_gz".
                           std::string name = info.param.extension + 1;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });
