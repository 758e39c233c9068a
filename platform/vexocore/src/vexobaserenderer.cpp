/*
 * Draws the current slice of the stored data into an RGB buffer, or into a new picture. The slice
 * navigation controller supplies the geometry and slice index, the data storage the nodes, and the
 * compositor fills the pixels. Capture checks the size, allocates the picture and lets Render fill
 * it; Render relies on its caller for the buffer.
 */
#include "vexobaserenderer.h"

#include <cstring>
#include <limits>

#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoslicecompositor.h"

namespace vexo
{
  namespace
  {
    /** Pictures are bounded so that a row index and a byte count fit every type on the way. */
    constexpr std::uint64_t LargestSide = 1u << 16;
  }

  BaseRenderer::BaseRenderer() : m_Compositor(new SliceCompositor) {}

  BaseRenderer::~BaseRenderer() = default;

  void BaseRenderer::SetDataStorage(DataStorage *storage)
  {
    if (storage == m_DataStorage.GetPointer())
      return;
    m_DataStorage = storage;
    this->Modified();
  }

  void BaseRenderer::Resize(unsigned int width, unsigned int height)
  {
    if (width == m_Width && height == m_Height)
      return;
    m_Width = width;
    m_Height = height;
    this->Modified();
  }

  // `rgb` must hold width * height * 3 bytes after magnification. The sides are multiplied in
  // unsigned int, so they must fit; Capture makes sure of that beforehand.
  void BaseRenderer::Render(unsigned int magnification, unsigned char *rgb)
  {
    const unsigned int width = m_Width * magnification;
    const unsigned int height = m_Height * magnification;
    const BaseGeometry *geometry = m_SliceNavigationController->GetCurrentGeometry3D();
    if (!m_DataStorage || geometry == nullptr)
    {
      // Without data or geometry the picture is black, so the buffer is filled in either case.
      std::memset(rgb, 0, std::size_t(width) * height * 3);
      return;
    }
    m_Compositor->Compose(*m_DataStorage->GetAll(), *geometry, m_SliceNavigationController->GetSliceIndex(), width, height, rgb);
  }

  Image::Pointer BaseRenderer::Capture(unsigned int magnification)
  {
    // Multiplied in 64 bits so that the limit sees the true size: 65537 * 65536 would wrap to
    // 65536 in 32 bits and pass.
    const std::uint64_t width = std::uint64_t(m_Width) * magnification;
    const std::uint64_t height = std::uint64_t(m_Height) * magnification;
    if (width == 0 || height == 0)
      vexoThrow() << "BaseRenderer::Capture: the view \"" << m_Name << "\" has no pixels (" << m_Width << " x " << m_Height
                  << ", magnification " << magnification << ")";
    if (width > LargestSide || height > LargestSide)
      vexoThrow() << "BaseRenderer::Capture: a picture of " << width << " x " << height << " pixels is too large (at most "
                  << LargestSide << " a side)";
    auto picture = Image::New();
    const unsigned int sizes[2] = {static_cast<unsigned int>(width), static_cast<unsigned int>(height)};
    picture->InitializeLayout(MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 2, sizes);
    {
      // The inner block ends the write access before the picture is returned.
      ImageWriteAccessor write(picture);
      this->Render(magnification, static_cast<unsigned char *>(write.GetData()));
    }
    return picture;
  }
} // namespace vexo
