/*
 * Sets mask voxels to 0 according to the image values beneath them, either by given limits or by
 * distance from the masked mean. Both operations check the handles, dispatch on the image's type,
 * check the mask's size and then run a typed kernel that fills the result.
 */
#include "vexomaskcleaningoperation.h"

#include "vexoarithmeticoperation.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagehandlecheck.h"
#include "vexomasksize.h"
#include "vexotransformationkernels.h"

namespace vexo
{
  Image::Pointer MaskCleaningOperation::RangeBasedMasking(
    Image::Pointer &image, Image::Pointer &mask, bool lowerOn, double lower, bool upperOn, double upper)
  {
    CheckImageHandle(image, "vexo::MaskCleaningOperation::RangeBasedMasking");
    CheckImageHandle(mask, "vexo::MaskCleaningOperation::RangeBasedMasking");
    Image::Pointer result;
    AccessByItk(static_cast<const Image *>(image.GetPointer()), [&](auto *view) {
      // The kernels require a mask of the image's size, so the check precedes the call. It sits
      // inside the lambda because the size is read from the typed view.
      CheckMaskSize(RangeBasedMaskingMaskSizeText, mask.GetPointer(), view->GetLargestPossibleRegion().GetSize());
      ExecuteRangeBasedMasking(view, mask.GetPointer(), lowerOn, lower, upperOn, upper, result);
    });
    return result;
  }

  Image::Pointer MaskCleaningOperation::MaskOutlierFiltering(Image::Pointer &image, Image::Pointer &mask)
  {
    CheckImageHandle(image, "vexo::MaskCleaningOperation::MaskOutlierFiltering");
    CheckImageHandle(mask, "vexo::MaskCleaningOperation::MaskOutlierFiltering");
    Image::Pointer result;
    // Only the image's type is dispatched; the mask goes on untyped and the kernel converts it to
    // unsigned short.
    AccessByItk(static_cast<const Image *>(image.GetPointer()), [&](auto *view) {
      CheckMaskSize(MaskOutlierFilteringMaskSizeText, mask.GetPointer(), view->GetLargestPossibleRegion().GetSize());
      ExecuteMaskOutlierFiltering(view, mask.GetPointer(), result);
    });
    return result;
  }
} // namespace vexo
