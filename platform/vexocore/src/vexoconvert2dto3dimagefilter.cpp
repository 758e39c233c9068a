/*
 * Turns a 2-D image into a 3-D image of one slice, and copies a 3-D image as it is. Pixel type,
 * channels and time geometry are taken over, then the voxels are copied as one block.
 */
#include "vexoconvert2dto3dimagefilter.h"

#include <cstring>

#include "vexoexception.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  void Convert2Dto3DImageFilter::GenerateData()
  {
    const Image *input = this->GetInput();
    if (input == nullptr || !input->IsInitialized())
      vexoThrow() << "Convert2Dto3DImageFilter: no input image";
    if (input->GetDimension() != 2 && input->GetDimension() != 3)
      vexoThrow() << "Convert2Dto3DImageFilter: the image has " << input->GetDimension() << " dimensions; only 2-D and 3-D images are taken";

    // A 2-D image's geometry is already that of one slice with a third axis of spacing 1 at 0.
    const unsigned int sizes[3] = {input->GetDimension(0), input->GetDimension(1), input->GetDimension(2)};
    Image *output = this->GetOutput();
    output->InitializeLayout(input->GetPixelType(0), 3, sizes, input->GetNumberOfChannels());
    output->SetTimeGeometry(input->GetTimeGeometry()->CloneTimeGeometry());
    // An image without voxels still gets its layout and geometry.
    if (input->GetByteSize() == 0)
      return;
    ImageReadAccessor read(input);
    ImageWriteAccessor write(output);
    // One copy is enough because both images share pixel type, channel count and sizes.
    std::memcpy(write.GetData(), read.GetData(), static_cast<std::size_t>(input->GetByteSize()));
  }
} // namespace vexo
