#ifndef VEXOCOREEVENTS_H
#define VEXOCOREEVENTS_H

#include <itkEventObject.h>

// The events nested in toolkit classes, so that one include gives every core event class.
#include "vexobaserenderer.h"
#include "vexodatanode.h"
#include "vexoeventmacro.h"
#include "vexoslicenavigationcontroller.h"

namespace vexo
{
  // Interactions with data.
  vexoCoreEventMacro(DataInteractorEvent, itk::AnyEvent);
  vexoCoreEventMacro(StartInteraction, DataInteractorEvent);
  vexoCoreEventMacro(ResultReady, DataInteractorEvent);

  // Changes of point sets.
  vexoCoreEventMacro(PointSetEvent, itk::AnyEvent);
  vexoCoreEventMacro(PointSetMoveEvent, PointSetEvent);
  vexoCoreEventMacro(PointSetSizeChangeEvent, PointSetEvent);
  vexoCoreEventMacro(PointSetAddEvent, PointSetSizeChangeEvent);
  vexoCoreEventMacro(PointSetRemoveEvent, PointSetSizeChangeEvent);
  vexoCoreEventMacro(PointSetExtendTimeRangeEvent, PointSetEvent);

  // Rendering of the views.
  vexoCoreEventMacro(RenderingManagerEvent, itk::AnyEvent);
  vexoCoreEventMacro(RenderingManagerViewsInitializedEvent, RenderingManagerEvent);
} // namespace vexo

#endif
