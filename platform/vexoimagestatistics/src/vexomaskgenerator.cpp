/*
 * Holds a mask generator's inputs; setting the same image pointer or time step again leaves the
 * modification time alone.
 */
#include "vexomaskgenerator.h"

namespace vexo
{
  void MaskGenerator::SetInputImage(const Image *image)
  {
    if (m_InputImage != image)
    {
      m_InputImage = image;
      this->Modified();
    }
  }

  void MaskGenerator::SetTimeStep(unsigned int timeStep)
  {
    if (m_TimeStep != timeStep)
    {
      m_TimeStep = timeStep;
      this->Modified();
    }
  }
} // namespace vexo
