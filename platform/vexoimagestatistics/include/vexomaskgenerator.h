#ifndef VEXOMASKGENERATOR_H
#define VEXOMASKGENERATOR_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include "vexocoreimage.h"

namespace vexo
{
  /** Base of the generators of masks on the grid of an input image, for one time step of it. */
  class MaskGenerator : public itk::Object
  {
  public:
    using Self = MaskGenerator;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(MaskGenerator, itk::Object);

    /** The image whose grid the mask takes. */
    void SetInputImage(const Image *image);
    const Image *GetInputImage() const { return m_InputImage; }
    /** The time step of the input image (0 by default). */
    void SetTimeStep(unsigned int timeStep);
    unsigned int GetTimeStep() const { return m_TimeStep; }

    /** The mask; throws vexo::Exception when it cannot be made. */
    virtual Image::Pointer GetMask() = 0;

  protected:
    MaskGenerator() = default;
    ~MaskGenerator() override = default;

  private:
    Image::ConstPointer m_InputImage;
    unsigned int m_TimeStep = 0;
  };
} // namespace vexo

#endif
