/*
 * Holds one VTK mesh per time step, starting with a single step that has no mesh. Setting a mesh
 * at a later step grows the list and its time geometry through Expand; the list never gets
 * shorter.
 */
#include "vexosurface.h"

namespace vexo
{
  Surface::Surface() : m_PolyData(1) {}

  Surface::~Surface() = default;

  vtkPolyData *Surface::GetVtkPolyData(unsigned int timeStep) const
  {
    // Null stands both for a step past the end and for one without a mesh.
    return timeStep < m_PolyData.size() ? m_PolyData[timeStep].GetPointer() : nullptr;
  }

  void Surface::SetVtkPolyData(vtkPolyData *polyData, unsigned int timeStep)
  {
    this->Expand(timeStep + 1);
    // Pointers are compared, not contents: setting the same mesh again after editing it raises no
    // event.
    if (m_PolyData[timeStep] != polyData)
    {
      m_PolyData[timeStep] = polyData;
      this->Modified();
    }
  }

  void Surface::Expand(unsigned int timeSteps)
  {
    if (timeSteps <= m_PolyData.size())
      return;
    m_PolyData.resize(timeSteps);
    // One geometry per time step, as every toolkit data object has.
    auto timeGeometry = ProportionalTimeGeometry::New();
    // The geometry of step 0 is the pattern for the new time geometry, which replaces the old one.
    timeGeometry->Initialize(this->GetGeometry(0), timeSteps);
    this->SetTimeGeometry(timeGeometry);
    this->Modified();
  }

  bool Surface::IsEmpty() const
  {
    for (const auto &polyData : m_PolyData)
      if (polyData && polyData->GetNumberOfPoints() > 0)
        return false;
    return true;
  }

  itk::LightObject::Pointer Surface::InternalClone() const
  {
    Pointer copy = Surface::New();
    copy->Expand(static_cast<unsigned int>(m_PolyData.size()));
    for (std::size_t t = 0; t < m_PolyData.size(); ++t)
      if (m_PolyData[t])
      {
        // A deep copy lets the clone's mesh be edited without touching this one. Steps without a
        // mesh stay null.
        auto deep = vtkSmartPointer<vtkPolyData>::New();
        deep->DeepCopy(m_PolyData[t]);
        copy->m_PolyData[t] = deep;
      }
    // Replaces the time geometry that Expand may have made for the copy.
    copy->SetTimeGeometry(this->GetTimeGeometry()->CloneTimeGeometry());
    copy->SetPropertyList(this->GetPropertyList()->CloneList());
    return copy.GetPointer();
  }

  void Surface::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    for (std::size_t t = 0; t < m_PolyData.size(); ++t)
      os << indent << "Time step " << t << ": "
         << (m_PolyData[t] ? std::to_string(m_PolyData[t]->GetNumberOfPoints()) + " points, " +
                               std::to_string(m_PolyData[t]->GetNumberOfCells()) + " cells"
                           : std::string("no mesh"))
         << "\n";
  }
} // namespace vexo
