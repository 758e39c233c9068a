/*
 * Turns a world geometry into a stepper over its slices and tells observers through UpdateEvent.
 * SetInputWorldTimeGeometry only stores the geometry, so Update must follow it, while
 * SetViewDirection calls Update by itself. Later moves of the stepper come back through
 * OnPositionChanged and raise the same event.
 */
#include "vexoslicenavigationcontroller.h"

#include <itkCommand.h>

#include <cmath>

namespace vexo
{
  SliceNavigationController::SliceNavigationController()
  {
    auto command = itk::SimpleMemberCommand<Self>::New();
    command->SetCallbackFunction(this, &Self::OnPositionChanged);
    this->GetSlice()->AddObserver(itk::ModifiedEvent(), command);
  }

  // The stepper may outlive the controller (a caller may hold it), so the observer goes first.
  SliceNavigationController::~SliceNavigationController() { this->GetSlice()->RemoveAllObservers(); }

  void SliceNavigationController::SetInputWorldTimeGeometry(const TimeGeometry *geometry)
  {
    if (geometry == m_InputWorldTimeGeometry.GetPointer())
      return;
    m_InputWorldTimeGeometry = geometry;
    this->Modified();
  }

  void SliceNavigationController::SetViewDirection(ViewDirection direction)
  {
    if (direction == m_ViewDirection)
      return;
    m_ViewDirection = direction;
    this->Modified();
    this->Update();
  }

  void SliceNavigationController::Update()
  {
    m_CurrentGeometry = m_InputWorldTimeGeometry ? m_InputWorldTimeGeometry->GetGeometryForTimeStep(0) : nullptr;
    unsigned int slices = 0;
    if (m_CurrentGeometry)
      slices = static_cast<unsigned int>(std::lround(m_CurrentGeometry->GetExtent(2)));
    Stepper *stepper = this->GetSlice();
    // The count goes first, because SetPos clamps to it. Either call may already raise an
    // UpdateEvent through the observer; the one below comes even if neither changed anything.
    stepper->SetSteps(slices);
    stepper->SetPos(slices / 2);
    this->InvokeEvent(UpdateEvent());
  }

  unsigned int SliceNavigationController::GetSliceIndex() const
  {
    const Stepper *stepper = this->GetSlice();
    // Positions run against the slice index: of 10 slices, position 0 is slice 9 and position 9 is
    // slice 0. Without steps the result is 0, which avoids an unsigned underflow.
    return stepper->GetSteps() > 0 ? stepper->GetSteps() - 1 - stepper->GetPos() : 0;
  }

  void SliceNavigationController::OnPositionChanged() { this->InvokeEvent(UpdateEvent()); }
} // namespace vexo
