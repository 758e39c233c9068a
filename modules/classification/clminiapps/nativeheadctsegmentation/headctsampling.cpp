/*
 * Copies up to a budget of labelled voxels from a mask into an otherwise zero image on the same
 * grid. The overload for toolkit images finds the pixel type at run time and hands a typed view to
 * the template, which does the work. That template first lists the labelled voxels by flat index,
 * then either copies them all or thins the list by random draws until the budget is met.
 */
#include "headctsampling.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexopixeltypetraits.h"
#include "vexorandomimagesamplerfunctors.h"

namespace vexo::headct
{
  template <typename T>
  unsigned int SampleLabelledVoxels(itk::Image<T, 3> *mask, Image::Pointer &sample, unsigned int budget)
  {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    using ImageType = itk::Image<T, 3>;
    auto sampled = ImageType::New();
    sampled->SetRegions(mask->GetLargestPossibleRegion());
    sampled->SetOrigin(mask->GetOrigin());
    sampled->SetSpacing(mask->GetSpacing());
    sampled->SetDirection(mask->GetDirection());
    // Passing true zero-fills the buffer; without it the voxels that are not sampled would hold
    // arbitrary values.
    sampled->Allocate(true);

    const T *voxels = mask->GetBufferPointer();
    T *out = sampled->GetBufferPointer();
    const std::size_t n = mask->GetLargestPossibleRegion().GetNumberOfPixels();
    std::vector<std::size_t> remaining;
    // NaN fails this comparison too, so it counts as unlabelled.
    for (std::size_t i = 0; i < n; ++i)
      if (voxels[i] > T(0))
        remaining.push_back(i);

    unsigned int taken = 0;
    if (remaining.size() <= budget)
    {
      for (std::size_t i : remaining)
        out[i] = voxels[i];
      taken = static_cast<unsigned int>(remaining.size());
    }
    else
    {
      // Draws only at labelled voxels not yet taken: the walk over the others draws numbers that
      // decide nothing. Each pass keeps about 1 % of what is left, so it ends after about 100 budget draws.
      while (taken < budget)
      {
        std::size_t kept = 0;
        for (std::size_t j = 0; j < remaining.size(); ++j)
        {
          const std::size_t i = remaining[j];
          // The budget test comes first, so once it is met the rest of the pass draws nothing and
          // the count cannot overshoot.
          if (taken < budget && DrawRand15() < AcceptedDraws)
          {
            out[i] = voxels[i];
            ++taken;
          }
          else
            remaining[kept++] = i;
        }
        // Survivors were moved to the front in place, which works because kept never exceeds j,
        // and they stay in scan order for the next pass.
        remaining.resize(kept);
      }
    }
    ItkImageToVexoImage(sampled.GetPointer(), sample);
    return taken;
  }

  unsigned int SampleLabelledVoxels(const Image::Pointer &mask, Image::Pointer &sample, unsigned int budget)
  {
    unsigned int taken = 0;
    // The lambda hands its count back through the captured variable; an image that is not 3-D ends
    // in an exception instead.
    AccessByItk<ScalarPixelTypes>(
      static_cast<const Image *>(mask.GetPointer()), [&](auto *view) { taken = SampleLabelledVoxels(view, sample, budget); },
      std::integer_sequence<unsigned int, 3>{});
    return taken;
  }

// The template's body is visible only here, so each pixel type that other sources use must be
// instantiated explicitly.
#define VEXO_HEADCT_SAMPLING_INSTANCE(T, D) template unsigned int SampleLabelledVoxels(itk::Image<T, D> *, Image::Pointer &, unsigned int);
  VEXO_FOR_SCALAR_TYPES(VEXO_HEADCT_SAMPLING_INSTANCE, 3)
} // namespace vexo::headct
