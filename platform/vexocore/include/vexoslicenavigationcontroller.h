#ifndef VEXOSLICENAVIGATIONCONTROLLER_H
#define VEXOSLICENAVIGATIONCONTROLLER_H

#include "vexobasecontroller.h"
#include "vexoeventmacro.h"
#include "vexogeometry.h"

namespace vexo
{
  /** Steps a view through the slices of its geometry: one step per slice of the geometry the views
   *  were initialised to (one step for a 2-D image). Position p shows slice n - 1 - p of n. */
  class VEXOCORE_EXPORT SliceNavigationController : public BaseController
  {
  public:
    using Self = SliceNavigationController;
    using Superclass = BaseController;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(SliceNavigationController, BaseController);

    /** Raised when the controller's geometry or position changes. */
    vexoCoreEventMacro(UpdateEvent, itk::AnyEvent);

    /** How the view cuts the geometry. Axial: the slices run along the third index axis and the
     *  picture's columns and rows along the first and second. */
    enum class ViewDirection
    {
      Axial = 0
    };

    /** The geometry to navigate (time step 0 is shown); takes effect with Update(). */
    void SetInputWorldTimeGeometry(const TimeGeometry *geometry);
    const TimeGeometry *GetInputWorldTimeGeometry() const { return m_InputWorldTimeGeometry; }

    /** Sets the view direction, and updates the slices when it changes. */
    void SetViewDirection(ViewDirection direction);
    ViewDirection GetViewDirection() const { return m_ViewDirection; }

    /** Takes the input geometry: one step per slice, the position on the middle slice, and raises
     *  UpdateEvent. Without an input geometry there is no step. */
    void Update();

    /** The geometry being navigated (time step 0 of the input as of the last Update()), or null. */
    const BaseGeometry *GetCurrentGeometry3D() const { return m_CurrentGeometry; }
    /** The index, along the slice axis, of the slice shown at the stepper's position. */
    unsigned int GetSliceIndex() const;

  protected:
    SliceNavigationController();
    ~SliceNavigationController() override;

  private:
    void OnPositionChanged();

    TimeGeometry::ConstPointer m_InputWorldTimeGeometry;
    BaseGeometry::ConstPointer m_CurrentGeometry;
    ViewDirection m_ViewDirection = ViewDirection::Axial;
  };
} // namespace vexo

#endif
