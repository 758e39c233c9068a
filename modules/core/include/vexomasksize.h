#ifndef VEXOMASKSIZE_H
#define VEXOMASKSIZE_H

#include <itkSize.h>

#include <sstream>
#include <string>

#include "vexocoreimage.h"
#include "vexoexception.h"

namespace vexo
{
  /** What follows the caller's own message start in the mask-size error: "4x3, image size 4x4". */
  constexpr const char *MaskSizeImageText = ", image size ";

  namespace masksize
  {
    template <typename TSize>
    std::string SizeText(const TSize &size, unsigned int dimension)
    {
      std::ostringstream text;
      for (unsigned int i = 0; i < dimension; ++i)
        text << (i ? "x" : "") << size[i];
      return text.str();
    }
  } // namespace masksize

  /** Throws vexo::Exception "<messageStart><mask size>, image size <image size>" (sizes written as
   *  "4x3") unless `mask` has the image's dimension and size. Feature computations walk image and
   *  mask in step, so a mask of another size would be read past its end. */
  template <unsigned int VDimension>
  void CheckMaskSize(const char *messageStart, const Image *mask, const itk::Size<VDimension> &imageSize)
  {
    bool same = mask->GetDimension() == VDimension;
    for (unsigned int i = 0; same && i < VDimension; ++i)
      same = mask->GetDimension(static_cast<int>(i)) == imageSize[i];
    if (!same)
      vexoThrow() << messageStart << masksize::SizeText(mask->GetDimensions(), mask->GetDimension())
                  << MaskSizeImageText << masksize::SizeText(imageSize, VDimension);
  }
} // namespace vexo

#endif
