#ifndef VEXOSTEPPER_H
#define VEXOSTEPPER_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <cstdint>

#include "VexoCoreExport.h"

namespace vexo
{
  /** A position among a number of steps, counted from 0 and always kept in range. */
  class VEXOCORE_EXPORT Stepper : public itk::Object
  {
  public:
    using Self = Stepper;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(Stepper, itk::Object);

    unsigned int GetSteps() const { return m_Steps; }
    /** Sets the number of steps; a position beyond the last step moves onto it. */
    void SetSteps(unsigned int steps);
    unsigned int GetPos() const { return m_Pos; }
    /** Moves to `position`, clamped into 0 .. steps - 1 (0 when there is no step). */
    void SetPos(std::int64_t position);

  protected:
    Stepper() = default;
    ~Stepper() override = default;

  private:
    unsigned int m_Steps = 0;
    unsigned int m_Pos = 0;
  };
} // namespace vexo

#endif
