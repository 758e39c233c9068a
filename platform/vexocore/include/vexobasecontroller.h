#ifndef VEXOBASECONTROLLER_H
#define VEXOBASECONTROLLER_H

#include "vexostepper.h"

namespace vexo
{
  /** Base of the controllers of a view: holds the stepper through the view's slices. */
  class VEXOCORE_EXPORT BaseController : public itk::Object
  {
  public:
    using Self = BaseController;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(BaseController, itk::Object);

    Stepper *GetSlice() const { return m_Slice; }

  protected:
    BaseController() = default;
    ~BaseController() override = default;

  private:
    Stepper::Pointer m_Slice = Stepper::New();
  };
} // namespace vexo

#endif
