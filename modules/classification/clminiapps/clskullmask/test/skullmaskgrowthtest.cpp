// The head mask's growth against ITK's connected-threshold growth (face neighbours, the same seed)
// on the minimum of two random volumes, whose dark voxels form winding, branching regions.

#include <itkConnectedThresholdImageFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "skullmaskgrowth.h"

namespace
{
  using vexo::skullmask::ImageType;

  // A voxel is dark with probability `darkShare`. Dark values stay below 34.9 and the others start
  // at 35, which is not below the threshold, so the draw alone decides on which side a voxel
  // falls.
  ImageType::Pointer RandomVolume(std::mt19937 &engine, const ImageType::SizeType &size, double darkShare)
  {
    auto image = ImageType::New();
    image->SetRegions(size);
    image->Allocate();
    std::bernoulli_distribution dark(darkShare);
    std::uniform_real_distribution<double> low(-10.0, 34.9), high(35.0, 200.0);
    const auto n = image->GetLargestPossibleRegion().GetNumberOfPixels();
    for (itk::SizeValueType k = 0; k < n; ++k)
      image->GetBufferPointer()[k] = dark(engine) ? low(engine) : high(engine);
    return image;
  }

  TEST(SkullMaskGrowth, GrowsWhatItkGrowsOnTheMinimum)
  {
    // The fixed seed gives the same volumes in each run, so a reported voxel can be looked up
    // again.
    std::mt19937 engine(31);
    // Besides a full volume there are rows of a single voxel, where a run cannot widen, and a
    // single row, which has no rows beside it.
    const ImageType::SizeType sizes[] = {{{23, 17, 11}}, {{1, 40, 9}}, {{30, 1, 1}}};
    for (const ImageType::SizeType &size : sizes)
      for (double darkShare : {0.6, 0.75, 0.9})
      {
        const auto first = RandomVolume(engine, size, darkShare);
        // The minimum is bright only where both volumes are: at a dark share of 0.6 that is 0.4 *
        // 0.05 = 0.02 of the voxels.
        const auto second = RandomVolume(engine, size, 0.95);
        auto minimum = ImageType::New();
        minimum->SetRegions(size);
        minimum->Allocate();
        const auto n = first->GetLargestPossibleRegion().GetNumberOfPixels();
        for (itk::SizeValueType k = 0; k < n; ++k)
          minimum->GetBufferPointer()[k] = std::min(first->GetBufferPointer()[k], second->GetBufferPointer()[k]);
        const vexo::skullmask::MaskType::IndexType seed = vexo::skullmask::DarkestCorner(first);
        // HeadMask computes its own minimum, so the value must go into `first` as well as into the
        // reference image.
        minimum->SetPixel(seed, -5.0); // a seed that grows
        first->SetPixel(seed, -5.0);

        auto itkGrowth = itk::ConnectedThresholdImageFilter<ImageType, itk::Image<unsigned char, 3>>::New();
        itkGrowth->SetInput(minimum);
        itkGrowth->SetLower(std::numeric_limits<double>::lowest());
        // ITK's upper bound is inclusive while HeadMask tests for strictly below 35, hence the
        // largest double under 35.
        itkGrowth->SetUpper(std::nextafter(vexo::skullmask::Threshold, 0.0));
        itkGrowth->AddSeed(seed);
        itkGrowth->SetReplaceValue(1);
        itkGrowth->Update();
        const auto mask = vexo::skullmask::HeadMask({first.GetPointer(), second.GetPointer()}, seed);
        std::size_t grown = 0;
        for (itk::SizeValueType k = 0; k < n; ++k)
        {
          grown += mask->GetBufferPointer()[k] == 0;
          ASSERT_EQ(itkGrowth->GetOutput()->GetBufferPointer()[k] == 1, mask->GetBufferPointer()[k] == 0)
            << size << " dark share " << darkShare << " voxel " << k;
        }
        // The seed alone would give 1, so this makes sure that the growth really spread.
        EXPECT_GT(grown, 1u) << size << " dark share " << darkShare;
      }
  }
} // namespace
