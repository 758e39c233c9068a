#ifndef VEXOSURFACETOIMAGEFILTER_H
#define VEXOSURFACETOIMAGEFILTER_H

// Part of VexoCoreVtk.

#include "VexoCoreExport.h"
#include "vexoimagesource.h"
#include "vexosurface.h"

namespace vexo
{
  /** Voxelises a closed surface (time step 0) on the grid of a reference image: a voxel is inside
   *  when its centre lies inside the surface. The output has the reference image's dimension, sizes
   *  and geometry, direction included: the surface is taken into the reference's index frame before
   *  it is cut into slices. With MakeOutputBinaryOn() the output is unsigned char, 1 inside and 0
   *  outside; otherwise it is a copy of the reference image with every voxel outside set to 0.
   *
   *    auto filter = vexo::SurfaceToImageFilter::New();
   *    filter->MakeOutputBinaryOn();
   *    filter->SetInput(surface);
   *    filter->SetImage(reference);
   *    filter->Update();
   *    vexo::Image::Pointer mask = filter->GetOutput();
   */
  class VEXOCORE_EXPORT SurfaceToImageFilter : public ImageSource
  {
  public:
    using Self = SurfaceToImageFilter;
    using Superclass = ImageSource;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(SurfaceToImageFilter, ImageSource);
    static const char *GetStaticNameOfClass() { return "SurfaceToImageFilter"; }

    void SetInput(const Surface *surface);
    const Surface *GetInput() const;
    /** The reference image whose grid the output takes. */
    void SetImage(const Image *image);
    const Image *GetImage() const;

    void MakeOutputBinaryOn() { this->SetMakeOutputBinary(true); }
    void SetMakeOutputBinary(bool binary);
    bool GetMakeOutputBinary() const { return m_MakeOutputBinary; }

  protected:
    SurfaceToImageFilter();
    ~SurfaceToImageFilter() override;
    /** Throws vexo::Exception without a surface mesh or a reference image, and for a reference of
     *  more than three dimensions. */
    void GenerateData() override;
    /** The output's grid comes from the reference image, not from a requested region. */
    void GenerateOutputInformation() override {}

  private:
    bool m_MakeOutputBinary = false;
  };
} // namespace vexo

#endif
