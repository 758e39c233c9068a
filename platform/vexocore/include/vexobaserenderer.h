#ifndef VEXOBASERENDERER_H
#define VEXOBASERENDERER_H

#include "vexoeventmacro.h"

namespace vexo
{
  /** The renderer of one view. The suite renders nothing itself; it keeps the renderer's event,
   *  which its libraries export. */
  class BaseRenderer
  {
  public:
    BaseRenderer() = delete;

    /** Raised when a renderer resets its view. */
    vexoCoreEventMacro(RendererResetEvent, itk::AnyEvent);
  };
} // namespace vexo

#endif
