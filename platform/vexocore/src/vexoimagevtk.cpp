// The VTK view of a toolkit image: a copy of one volume with its grid, for the VTK filters.
#include "vexocoreimage.h"

#include <vtkAbstractArray.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include <cstring>

#include "vexoexception.h"
#include "vexogeometry.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  namespace
  {
    // VTK_VOID stands for a component type without a counterpart; the caller turns it into an
    // exception.
    int VtkScalarType(const PixelType &type)
    {
      switch (type.GetComponentType())
      {
        case itk::IOComponentEnum::UCHAR:
          return VTK_UNSIGNED_CHAR;
        // ITK's char is signed on every platform; VTK's plain char is not.
        case itk::IOComponentEnum::CHAR:
          return VTK_SIGNED_CHAR;
        case itk::IOComponentEnum::USHORT:
          return VTK_UNSIGNED_SHORT;
        case itk::IOComponentEnum::SHORT:
          return VTK_SHORT;
        case itk::IOComponentEnum::UINT:
          return VTK_UNSIGNED_INT;
        case itk::IOComponentEnum::INT:
          return VTK_INT;
        case itk::IOComponentEnum::ULONG:
          return VTK_UNSIGNED_LONG;
        case itk::IOComponentEnum::LONG:
          return VTK_LONG;
        case itk::IOComponentEnum::ULONGLONG:
          return VTK_UNSIGNED_LONG_LONG;
        case itk::IOComponentEnum::LONGLONG:
          return VTK_LONG_LONG;
        case itk::IOComponentEnum::FLOAT:
          return VTK_FLOAT;
        case itk::IOComponentEnum::DOUBLE:
          return VTK_DOUBLE;
        default:
          return VTK_VOID;
      }
    }
  } // namespace

  // The result owns its voxels, so later writes to the image or to the VTK data do not reach the
  // other side. Only spacing and origin of the time step's geometry go into the grid; its rotation
  // is not passed on.
  vtkSmartPointer<vtkImageData> Image::GetVtkImageData(int t, int n) const
  {
    const ImageDataItem::Pointer volume = this->GetVolumeData(t, n);
    const PixelType type = this->GetPixelType(n);
    const int scalarType = VtkScalarType(type);
    // The sizes must agree because the voxels are copied as raw bytes. A long, for example, has 8
    // bytes on 64-bit Linux but 4 on Windows.
    if (scalarType == VTK_VOID || vtkAbstractArray::GetDataTypeSize(scalarType) != static_cast<int>(type.GetBytesPerComponent()))
      vexoThrow() << "Image::GetVtkImageData: no VTK scalar type for pixel type " << type.GetPixelTypeAsString();

    const BaseGeometry *geometry = this->GetGeometry(static_cast<std::uint64_t>(t));
    const Vector3D spacing = geometry->GetSpacing();
    const Point3D origin = geometry->GetOrigin();

    auto data = vtkSmartPointer<vtkImageData>::New();
    data->SetDimensions(static_cast<int>(volume->GetDimension(0)),
                        static_cast<int>(volume->GetDimension(1)),
                        static_cast<int>(volume->GetDimension(2)));
    data->SetSpacing(spacing[0], spacing[1], spacing[2]);
    data->SetOrigin(origin[0], origin[1], origin[2]);
    // Allocates for the dimensions set above, so it must follow SetDimensions. For 256 x 256 x 40
    // voxels of one 2-byte component this makes 5,242,880 bytes, the amount the copy below fills.
    data->AllocateScalars(scalarType, static_cast<int>(type.GetNumberOfComponents()));
    // An empty volume has no buffer and its data pointer is null, so it must not reach memcpy.
    if (volume->GetSize() > 0)
    {
      // Keeps the buffer alive and counted as being read until the copy is done.
      ImageReadAccessor read(this, volume.GetPointer());
      std::memcpy(data->GetScalarPointer(), read.GetData(), static_cast<std::size_t>(volume->GetSize()));
    }
    return data;
  }
} // namespace vexo
