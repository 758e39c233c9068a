/*
 * Keeps the list of renderers and points all their slice controllers at one world geometry.
 * GetInstance gives a shared manager, created at the first call.
 */
#include "vexorenderingmanager.h"

#include <algorithm>

namespace vexo
{
  RenderingManager *RenderingManager::GetInstance()
  {
    static const Pointer instance = New();
    return instance;
  }

  void RenderingManager::AddRenderer(BaseRenderer *renderer)
  {
    // A renderer is listed once at most, so a single RemoveRenderer takes it out completely.
    if (renderer == nullptr || std::find(m_Renderers.begin(), m_Renderers.end(), renderer) != m_Renderers.end())
      return;
    m_Renderers.push_back(renderer);
    this->Modified();
  }

  void RenderingManager::RemoveRenderer(BaseRenderer *renderer)
  {
    const auto found = std::find(m_Renderers.begin(), m_Renderers.end(), renderer);
    if (found == m_Renderers.end())
      return;
    m_Renderers.erase(found);
    this->Modified();
  }

  bool RenderingManager::InitializeViews(const TimeGeometry *geometry)
  {
    if (geometry == nullptr || geometry->CountTimeSteps() == 0)
      return false;
    for (const BaseRenderer::Pointer &renderer : m_Renderers)
    {
      SliceNavigationController *controller = renderer->GetSliceNavigationController();
      // The geometry must be set before Update, which reads it. Update runs even for an unchanged
      // geometry and puts the slice back in the middle.
      controller->SetInputWorldTimeGeometry(geometry);
      controller->Update();
    }
    return true;
  }
} // namespace vexo
