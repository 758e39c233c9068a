#ifndef VEXOBRIDGETESTHELPERS_H
#define VEXOBRIDGETESTHELPERS_H

#include "vexoimage.h"
#include "vexopixeltypetraits.h"

#include <itkImage.h>
#include <itkOutputWindow.h>

#include <numeric>
#include <string>
#include <vector>

namespace vexotest
{
  /** A toolkit image of T with the given sizes, voxels 0, 1, 2, ... in buffer order. */
  template <typename T>
  vexo::Image::Pointer MakeRampImage(std::vector<unsigned int> dims)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), static_cast<unsigned int>(dims.size()), dims.data());
    std::vector<T> values(image->GetByteSize() / sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<T>(i % 100);
    image->ImportBuffer(values.data(), vexo::Image::CopyMemory);
    return image;
  }

  /** A toolkit image of T with the given sizes holding `values` in buffer order. */
  template <typename T>
  vexo::Image::Pointer MakeImageFromValues(std::vector<unsigned int> dims, std::vector<T> values)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), static_cast<unsigned int>(dims.size()), dims.data());
    values.resize(image->GetByteSize() / sizeof(T));
    image->ImportBuffer(values.data(), vexo::Image::CopyMemory);
    return image;
  }

  /** Collects ITK's warnings while alive. */
  class WarningCapture : public itk::OutputWindow
  {
  public:
    using Self = WarningCapture;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    void DisplayText(const char *) override {}
    void DisplayWarningText(const char *text) override { warnings.emplace_back(text); }
    std::vector<std::string> warnings;
  };
} // namespace vexotest

#endif
