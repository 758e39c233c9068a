// The sample of labelled voxels that the head CT program trains on.

#include "headctsampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoimagetoitk.h"

namespace
{
  using vexo::Image;

  /** A 3-D toolkit image of T, first axis fastest. */
  template <typename T>
  Image::Pointer MakeMask(unsigned int nx, unsigned int ny, unsigned int nz, const std::function<double(std::size_t)> &value)
  {
    auto image = itk::Image<T, 3>::New();
    itk::Size<3> size = {{nx, ny, nz}};
    image->SetRegions(size);
    image->Allocate();
    // The index given to value is the flat buffer position x + nx * (y + ny * z), the same one the
    // tests use to read voxels back.
    for (std::size_t i = 0; i < image->GetLargestPossibleRegion().GetNumberOfPixels(); ++i)
      image->GetBufferPointer()[i] = static_cast<T>(value(i));
    Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  // Widens the voxels to double in buffer order, so that results of different pixel types compare
  // directly with Labels.
  template <typename T>
  std::vector<double> Voxels(const Image::Pointer &image)
  {
    auto view = vexo::ToItkImage<itk::Image<T, 3>>(static_cast<const Image *>(image.GetPointer()));
    return std::vector<double>(view->GetBufferPointer(), view->GetBufferPointer() + view->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  /** Voxel i: 0 where i % 4 == 0, -1 where i % 4 == 1 (below 0: not labelled), else 1 + i % 9. */
  double Labels(std::size_t i) { return i % 4 == 0 ? 0 : i % 4 == 1 ? -1 : 1 + static_cast<double>(i % 9); }

  // Of 200 voxels, those with i % 4 equal to 2 or 3 are labelled, which gives 100. A budget of 100
  // checks the equality edge and 5000 a budget that cannot be filled; both take the branch without
  // random draws, so each voxel's value is known exactly.
  TEST(HeadCTSampling, TakesEveryLabelledVoxelWithinTheBudget)
  {
    const Image::Pointer mask = MakeMask<short>(10, 10, 2, Labels); // 100 labelled voxels
    for (unsigned int budget : {100u, 5000u})
    {
      Image::Pointer sample;
      EXPECT_EQ(vexo::headct::SampleLabelledVoxels(mask, sample, budget), 100u);
      const std::vector<double> voxels = Voxels<short>(sample);
      for (std::size_t i = 0; i < voxels.size(); ++i)
        ASSERT_EQ(voxels[i], Labels(i) > 0 ? Labels(i) : 0.0) << i;
    }
  }

  // Of 2000 voxels 1000 have a positive label, and 143 of those become NaN, which leaves 857. Each
  // budget is below that, so the random branch runs: 0 never enters its loop, while 850 needs many
  // passes because only 7 labelled voxels may be left over.
  TEST(HeadCTSampling, TakesExactlyTheBudgetFromLabelledVoxels)
  {
    const Image::Pointer mask = MakeMask<float>(20, 20, 5, [](std::size_t i) {
      return i % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : Labels(i);
    });
    for (unsigned int budget : {0u, 1u, 37u, 850u}) // of 857 labelled voxels
    {
      Image::Pointer sample;
      EXPECT_EQ(vexo::headct::SampleLabelledVoxels(mask, sample, budget), budget);
      const std::vector<double> voxels = Voxels<float>(sample);
      unsigned int taken = 0;
      for (std::size_t i = 0; i < voxels.size(); ++i)
      {
        // NaN is not equal to 0, so a NaN copied by mistake would get past this test and fail the
        // assertion below.
        if (voxels[i] == 0.0)
          continue;
        ++taken;
        // Only labelled voxels (above 0; NaN and -1 are not), with their own value.
        ASSERT_TRUE(i % 7 != 0 && Labels(i) > 0) << i;
        ASSERT_EQ(voxels[i], Labels(i)) << i;
      }
      EXPECT_EQ(taken, budget);
    }
  }

  TEST(HeadCTSampling, KeepsTheMasksGridAndPixelTypeAndRefuses2D)
  {
    const Image::Pointer mask = MakeMask<unsigned char>(3, 4, 5, [](std::size_t i) { return i % 2; });
    // An origin away from the default makes a sample that lost the mask's geometry show up.
    mask->GetGeometry(0)->SetOrigin(vexo::Point3D(std::array<double, 3>{1.5, -2, 3}.data()));
    Image::Pointer sample;
    vexo::headct::SampleLabelledVoxels(mask, sample, 3);
    EXPECT_EQ(sample->GetPixelType(), mask->GetPixelType());
    EXPECT_EQ(sample->GetGeometry(0)->GetOrigin(), mask->GetGeometry(0)->GetOrigin());
    for (unsigned int d = 0; d < 3; ++d)
      EXPECT_EQ(sample->GetDimension(static_cast<int>(d)), mask->GetDimension(static_cast<int>(d)));

    // All voxels are 0 here, so it is the dimension and not the content that must cause the
    // exception.
    auto flat = itk::Image<int, 2>::New();
    flat->SetRegions(itk::Size<2>{{2, 2}});
    flat->Allocate(true);
    Image::Pointer flatImage;
    vexo::ItkImageToVexoImage(flat.GetPointer(), flatImage);
    EXPECT_THROW(vexo::headct::SampleLabelledVoxels(flatImage, sample, 3), vexo::AccessByItkException);
  }
} // namespace
