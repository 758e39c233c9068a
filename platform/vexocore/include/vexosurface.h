#ifndef VEXOSURFACE_H
#define VEXOSURFACE_H

// Part of VexoCoreVtk: programs that use surfaces link that library, the others load no VTK.

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <vector>

#include "VexoCoreExport.h"
#include "vexobasedata.h"

namespace vexo
{
  /** A surface mesh per time step, each a vtkPolyData held by the surface, in world coordinates.
   *  A new surface has one time step without a mesh.
   *
   *    auto surface = vexo::Surface::New();
   *    surface->SetVtkPolyData(polyData);            // time step 0
   *    vtkPolyData *mesh = surface->GetVtkPolyData();
   */
  class VEXOCORE_EXPORT Surface : public BaseData
  {
  public:
    using Self = Surface;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(Surface, BaseData);
    static const char *GetStaticNameOfClass() { return "Surface"; }

    /** The mesh of `timeStep`, or null when it has none or the surface has fewer time steps. */
    vtkPolyData *GetVtkPolyData(unsigned int timeStep = 0) const;
    /** Makes `polyData` (held, not copied) the mesh of `timeStep`, adding the time steps up to it;
     *  null removes the mesh. */
    void SetVtkPolyData(vtkPolyData *polyData, unsigned int timeStep = 0);

    /** Grows the surface to `timeSteps` time steps (at least one); never shrinks it. */
    void Expand(unsigned int timeSteps);

    /** True when no time step holds a mesh with points. */
    bool IsEmpty() const override;
    std::vector<std::string> GetClassHierarchy() const override { return {"Surface", "BaseData"}; }

  protected:
    Surface();
    ~Surface() override;
    /** Clone() makes a deep copy of every mesh through this. */
    itk::LightObject::Pointer InternalClone() const override;
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;

  private:
    std::vector<vtkSmartPointer<vtkPolyData>> m_PolyData;
  };
} // namespace vexo

#endif
