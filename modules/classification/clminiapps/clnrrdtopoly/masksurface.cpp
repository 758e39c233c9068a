/*
 * Turns the first volume of a 3-D mask into a triangle mesh in world coordinates. Marching cubes
 * runs on a grid that knows the mask's spacing and origin but not its direction, so the points are
 * then turned about the origin and the normals by the inverse transpose. This happens on a deep
 * copy, apart from the filter's own output. A mask without a boundary skips the turning and gives
 * an empty mesh.
 */
#include "masksurface.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageMarchingCubes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

#include <cmath>

#include "vexoexception.h"

namespace vexo
{
  namespace nrrdtopoly
  {
    Surface::Pointer MaskSurface(const Image *mask)
    {
      if (mask->GetDimension() != 3)
        vexoThrow() << "A surface needs a 3-D mask; this mask has " << mask->GetDimension() << " dimensions";
      const BaseGeometry *geometry = mask->GetGeometry(0);
      const Point3D origin = geometry->GetOrigin();
      vtkSmartPointer<vtkImageData> voxels = mask->GetVtkImageData(0, 0);
      // The turning below subtracts this same origin from each point, so the two must agree.
      voxels->SetOrigin(origin[0], origin[1], origin[2]);

      auto cubes = vtkSmartPointer<vtkImageMarchingCubes>::New();
      cubes->SetInputData(voxels);
      cubes->SetValue(0, 0.5);
      cubes->Update();
      auto mesh = vtkSmartPointer<vtkPolyData>::New();
      mesh->DeepCopy(cubes->GetOutput());

      // VTK places the mesh on the grid without its direction: turn it about the origin.
      const BaseGeometry::MatrixType direction = geometry->GetDirection();
      BaseGeometry::MatrixType identity;
      identity.SetIdentity();
      if (direction != identity && mesh->GetNumberOfPoints() > 0)
      {
        vtkPoints *points = mesh->GetPoints();
        for (vtkIdType p = 0; p < points->GetNumberOfPoints(); ++p)
        {
          double at[3], turned[3];
          points->GetPoint(p, at);
          for (unsigned int r = 0; r < 3; ++r)
          {
            turned[r] = origin[r];
            for (unsigned int c = 0; c < 3; ++c)
              turned[r] += direction[r][c] * (at[c] - origin[c]);
          }
          points->SetPoint(p, turned);
        }
        // Normals turn with the inverse transpose, which keeps them normal to a sheared surface too.
        if (vtkDataArray *normals = mesh->GetPointData()->GetNormals())
        {
          // For a pure rotation this equals the direction itself. A sheared matrix changes the
          // length of the normals, hence the scaling to length 1 below; a zero normal is left as
          // it is, which avoids a division by zero.
          const vnl_matrix_fixed<double, 3, 3> cofactor = direction.GetInverse().transpose();
          for (vtkIdType p = 0; p < normals->GetNumberOfTuples(); ++p)
          {
            double n[3], turned[3] = {0.0, 0.0, 0.0};
            normals->GetTuple(p, n);
            for (unsigned int r = 0; r < 3; ++r)
              for (unsigned int c = 0; c < 3; ++c)
                turned[r] += cofactor(r, c) * n[c];
            const double length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
            if (length > 0.0)
              for (double &value : turned)
                value /= length;
            normals->SetTuple(p, turned);
          }
        }
        // SetPoint and SetTuple do not mark the mesh as changed, so this is done by hand.
        mesh->Modified();
      }

      auto surface = Surface::New();
      surface->SetVtkPolyData(mesh);
      return surface;
    }
  } // namespace nrrdtopoly
} // namespace vexo
