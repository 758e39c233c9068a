#ifndef VEXORENDERINGMANAGER_H
#define VEXORENDERINGMANAGER_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <vector>

#include "VexoCoreExport.h"
#include "vexobaserenderer.h"
#include "vexogeometry.h"

namespace vexo
{
  /** Keeps the renderers of the views and sets them all to one geometry. Views register with the
   *  global manager unless they are given another. */
  class VEXOCORE_EXPORT RenderingManager : public itk::Object
  {
  public:
    using Self = RenderingManager;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(RenderingManager, itk::Object);

    /** The global manager. */
    static RenderingManager *GetInstance();

    /** Registers a renderer (once) so that InitializeViews reaches it. */
    void AddRenderer(BaseRenderer *renderer);
    void RemoveRenderer(BaseRenderer *renderer);
    const std::vector<BaseRenderer::Pointer> &GetAllRegisteredRenderers() const { return m_Renderers; }

    /** Sets the navigation of every registered view to `geometry` (one step per slice, the middle
     *  slice shown). False, and nothing changed, when the geometry is null or has no time step. */
    bool InitializeViews(const TimeGeometry *geometry);

  protected:
    RenderingManager() = default;
    ~RenderingManager() override = default;

  private:
    std::vector<BaseRenderer::Pointer> m_Renderers;
  };
} // namespace vexo

#endif
