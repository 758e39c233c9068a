#ifndef VEXOSLICENAVIGATIONCONTROLLER_H
#define VEXOSLICENAVIGATIONCONTROLLER_H

#include "vexoeventmacro.h"

namespace vexo
{
  /** Steps a view through the slices of its geometry. Only its event is part of this toolkit. */
  class SliceNavigationController
  {
  public:
    SliceNavigationController() = delete;

    /** Raised when the controller's geometry or position changes. */
    vexoCoreEventMacro(UpdateEvent, itk::AnyEvent);
  };
} // namespace vexo

#endif
