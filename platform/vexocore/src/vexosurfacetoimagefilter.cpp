/*
 * Cuts an image with a surface mesh. GenerateData carries the mesh of time step 0 into the index
 * frame of the reference image, and InsideVoxels marks the voxels whose centres it encloses. The
 * output has the reference's grid and is either a mask of 0 and 1 or the reference with all voxels
 * outside the mesh set to zero. The surface is input 0 and the image input 1.
 */
#include "vexosurfacetoimagefilter.h"

#include <vtkImageStencilData.h>
#include <vtkPoints.h>
#include <vtkPolyDataToImageStencil.h>

#include <cstring>
#include <vector>

#include "vexoexception.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  namespace
  {
    /** One byte per voxel of a grid of `sizes`, 1 where the voxel centre lies inside the mesh, which
     *  is given in index coordinates (voxel (i, j, k) has its centre at (i, j, k)). */
    std::vector<unsigned char> InsideVoxels(vtkPolyData *indexMesh, const unsigned int sizes[3])
    {
      // The x index runs fastest, then y, then z, as in the image buffers this is later matched
      // with.
      std::vector<unsigned char> inside(std::size_t(sizes[0]) * sizes[1] * sizes[2], 0);
      // Without points nothing is inside. A side of zero would make the last index below -1.
      if (indexMesh->GetNumberOfPoints() == 0 || inside.empty())
        return inside;
      auto stencil = vtkSmartPointer<vtkPolyDataToImageStencil>::New();
      stencil->SetInputData(indexMesh);
      // Origin 0 and spacing 1 make the stencil's own grid the index grid, so its extents can be
      // used as voxel indices directly.
      stencil->SetOutputOrigin(0.0, 0.0, 0.0);
      stencil->SetOutputSpacing(1.0, 1.0, 1.0);
      const int last[3] = {static_cast<int>(sizes[0]) - 1, static_cast<int>(sizes[1]) - 1, static_cast<int>(sizes[2]) - 1};
      stencil->SetOutputWholeExtent(0, last[0], 0, last[1], 0, last[2]);
      stencil->Update();
      vtkImageStencilData *data = stencil->GetOutput();
      for (int z = 0; z <= last[2]; ++z)
        for (int y = 0; y <= last[1]; ++y)
        {
          // In a grid of 4 x 5 voxels per layer, row y = 2 of layer z = 1 starts at (1 x 5 + 2) x
          // 4 = 28.
          unsigned char *row = inside.data() + (std::size_t(z) * sizes[1] + std::size_t(y)) * sizes[0];
          // The iterator carries the place in the row from one call to the next and must start at
          // 0 for each row. A row can have several runs, for example where the mesh is hollowed.
          int from = 0, to = 0, iterator = 0;
          for (int more = 1; more != 0;)
          {
            more = data->GetNextExtent(from, to, 0, last[0], y, z, iterator);
            // Both ends belong to the run: from 3 to 5 marks three voxels. The limits keep the
            // writes within this row.
            for (int x = std::max(from, 0); x <= std::min(to, last[0]); ++x)
              row[x] = 1;
          }
        }
      return inside;
    }
  } // namespace

  SurfaceToImageFilter::SurfaceToImageFilter() { this->SetNumberOfRequiredInputs(2); }

  SurfaceToImageFilter::~SurfaceToImageFilter() = default;

  // The cast is needed because ITK takes its inputs as non-const pointers.
  void SurfaceToImageFilter::SetInput(const Surface *surface) { this->SetNthInput(0, const_cast<Surface *>(surface)); }

  const Surface *SurfaceToImageFilter::GetInput() const { return dynamic_cast<const Surface *>(this->itk::ProcessObject::GetInput(0)); }

  void SurfaceToImageFilter::SetImage(const Image *image) { this->SetNthInput(1, const_cast<Image *>(image)); }

  const Image *SurfaceToImageFilter::GetImage() const { return dynamic_cast<const Image *>(this->itk::ProcessObject::GetInput(1)); }

  void SurfaceToImageFilter::SetMakeOutputBinary(bool binary)
  {
    // Setting the same value again leaves the modified time alone, so the pipeline has no reason
    // to run again.
    if (m_MakeOutputBinary != binary)
    {
      m_MakeOutputBinary = binary;
      this->Modified();
    }
  }

  // All inputs are checked before the output is touched. Other time steps of the surface are not
  // used.
  void SurfaceToImageFilter::GenerateData()
  {
    const Surface *surface = this->GetInput();
    const Image *reference = this->GetImage();
    if (surface == nullptr || surface->GetVtkPolyData(0) == nullptr)
      vexoThrow() << "SurfaceToImageFilter: no surface mesh";
    if (reference == nullptr || !reference->IsInitialized())
      vexoThrow() << "SurfaceToImageFilter: no reference image";
    if (reference->GetDimension() > 3)
      vexoThrow() << "SurfaceToImageFilter: the reference image has " << reference->GetDimension() << " dimensions, not 2 or 3";

    // The mesh in the reference's index frame, so that a rotated or permuted grid is cut along its
    // own axes.
    vtkPolyData *mesh = surface->GetVtkPolyData(0);
    const BaseGeometry *geometry = reference->GetGeometry(0);
    const auto inverse = geometry->GetIndexToWorldTransform()->GetMatrix().GetInverse();
    const auto offset = geometry->GetIndexToWorldTransform()->GetOffset();
    auto indexPoints = vtkSmartPointer<vtkPoints>::New();
    // vtkPoints stores float by default, which would round the transformed points and could move a
    // mesh edge across a voxel centre.
    indexPoints->SetDataTypeToDouble();
    indexPoints->SetNumberOfPoints(mesh->GetNumberOfPoints());
    for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p)
    {
      double world[3], index[3] = {0.0, 0.0, 0.0};
      mesh->GetPoint(p, world);
      // Undoes the index-to-world transform: the offset is subtracted first, then the inverse
      // matrix applied. With spacing 2 and offset 10, world 16 is index 3.
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
          index[r] += inverse[r][c] * (world[c] - offset[c]);
      indexPoints->SetPoint(p, index);
    }
    auto indexMesh = vtkSmartPointer<vtkPolyData>::New();
    // The cells are shared with the input mesh; only the points are replaced, and they are
    // replaced in the copy, so the input keeps its world coordinates.
    indexMesh->ShallowCopy(mesh);
    indexMesh->SetPoints(indexPoints);

    const unsigned int sizes[3] = {reference->GetDimension(0), reference->GetDimension(1), reference->GetDimension(2)};
    const std::vector<unsigned char> inside = InsideVoxels(indexMesh, sizes);

    Image *output = this->GetOutput();
    if (m_MakeOutputBinary)
    {
      const PixelType binary = MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1);
      // The layout is set before the accessor asks for the buffer. The mask has a single channel,
      // whatever the reference has.
      output->InitializeLayout(binary, reference->GetDimension(), reference->GetDimensions());
      output->SetTimeGeometry(reference->GetTimeGeometry()->CloneTimeGeometry());
      ImageWriteAccessor write(output);
      // The marks already are one byte per voxel in buffer order, so they can be copied as a
      // block.
      std::memcpy(write.GetData(), inside.data(), inside.size());
      return;
    }
    const PixelType type = reference->GetPixelType(0);
    // Taking over type, size and channel count gives both buffers the same layout, and one byte
    // offset serves for reading and writing.
    output->InitializeLayout(type, reference->GetDimension(), reference->GetDimensions(), reference->GetNumberOfChannels());
    output->SetTimeGeometry(reference->GetTimeGeometry()->CloneTimeGeometry());
    ImageReadAccessor read(reference);
    ImageWriteAccessor write(output);
    // Voxels are moved as raw bytes, which saves a branch for each pixel type.
    const std::size_t voxelBytes = type.GetSize();
    const std::size_t channelBytes = inside.size() * voxelBytes;
    const auto *from = static_cast<const unsigned char *>(read.GetData());
    auto *to = static_cast<unsigned char *>(write.GetData());
    for (unsigned int channel = 0; channel < reference->GetNumberOfChannels(); ++channel)
      for (std::size_t v = 0; v < inside.size(); ++v)
      {
        // Channels lie one after the other. With 100 voxels of 2 bytes, voxel 3 of channel 1
        // starts at 200 + 6 = 206. The same mark applies to a voxel in each channel.
        const std::size_t at = channel * channelBytes + v * voxelBytes;
        if (inside[v] != 0)
          std::memcpy(to + at, from + at, voxelBytes);
        else
          std::memset(to + at, 0, voxelBytes);
      }
  }
} // namespace vexo
