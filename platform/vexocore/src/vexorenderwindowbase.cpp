/*
 * Keeps a renderer registered with a rendering manager for as long as the window lives, creating
 * the renderer if none is given and falling back on the shared manager.
 */
#include "vexorenderwindowbase.h"

namespace vexo
{
  RenderWindowBase::RenderWindowBase(const std::string &name, BaseRenderer *renderer, RenderingManager *manager)
    : m_Renderer(renderer), m_RenderingManager(manager != nullptr ? manager : RenderingManager::GetInstance())
  {
    if (!m_Renderer)
    {
      m_Renderer = BaseRenderer::New();
      m_Renderer->SetName(name);
    }
    m_RenderingManager->AddRenderer(m_Renderer);
  }

  RenderWindowBase::~RenderWindowBase() { m_RenderingManager->RemoveRenderer(m_Renderer); }
} // namespace vexo
