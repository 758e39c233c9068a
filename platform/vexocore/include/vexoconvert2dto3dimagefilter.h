#ifndef VEXOCONVERT2DTO3DIMAGEFILTER_H
#define VEXOCONVERT2DTO3DIMAGEFILTER_H

#include "VexoCoreExport.h"
#include "vexoimagesource.h"

namespace vexo
{
  /** Makes a 2-D image three-dimensional: one slice of the same voxels, pixel type and channels,
   *  with the image's in-plane grid and a third axis of spacing 1. A 3-D image passes unchanged (as a
   *  copy); an image of another dimension is refused with vexo::Exception. */
  class VEXOCORE_EXPORT Convert2Dto3DImageFilter : public ImageToImageFilter
  {
  public:
    using Self = Convert2Dto3DImageFilter;
    using Superclass = ImageToImageFilter;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(Convert2Dto3DImageFilter, ImageToImageFilter);
    static const char *GetStaticNameOfClass() { return "Convert2Dto3DImageFilter"; }

  protected:
    Convert2Dto3DImageFilter() = default;
    ~Convert2Dto3DImageFilter() override = default;
    void GenerateOutputInformation() override {}
    void GenerateData() override;
  };
} // namespace vexo

#endif
