#ifndef VEXORENDERWINDOWBASE_H
#define VEXORENDERWINDOWBASE_H

#include <string>

#include "VexoCoreExport.h"
#include "vexobaserenderer.h"
#include "vexorenderingmanager.h"

namespace vexo
{
  /** What every render window has, whatever draws it on the screen: its renderer, registered with
   *  a rendering manager for as long as the window lives. */
  class VEXOCORE_EXPORT RenderWindowBase
  {
  public:
    virtual ~RenderWindowBase();
    RenderWindowBase(const RenderWindowBase &) = delete;
    RenderWindowBase &operator=(const RenderWindowBase &) = delete;

    BaseRenderer *GetRenderer() const { return m_Renderer; }
    SliceNavigationController *GetSliceNavigationController() const { return m_Renderer->GetSliceNavigationController(); }
    RenderingManager *GetRenderingManager() const { return m_RenderingManager; }

  protected:
    /** Uses `renderer`, or a new renderer named `name`, and registers it with `manager`, or with
     *  the global manager when none is given. */
    explicit RenderWindowBase(const std::string &name, BaseRenderer *renderer = nullptr, RenderingManager *manager = nullptr);

  private:
    BaseRenderer::Pointer m_Renderer;
    RenderingManager::Pointer m_RenderingManager;
  };
} // namespace vexo

#endif
