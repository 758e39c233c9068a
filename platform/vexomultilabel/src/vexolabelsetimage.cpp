#include "vexolabelsetimage.h"

#include <cmath>
#include <type_traits>

#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    template <typename T>
    bool IsLabelValue(T value)
    {
      if constexpr (std::is_floating_point_v<T>)
        return value >= 0 && value <= 65535 && value == std::floor(value);
      else if constexpr (std::is_signed_v<T>)
        return value >= 0 && static_cast<long long>(value) <= 65535;
      else
        return static_cast<unsigned long long>(value) <= 65535;
    }

    /** An empty ITK image of T on the grid of `source`. */
    template <typename T, typename SourceImage>
    typename itk::Image<T, SourceImage::ImageDimension>::Pointer MakeImageOnGrid(const SourceImage *source)
    {
      auto image = itk::Image<T, SourceImage::ImageDimension>::New();
      image->CopyInformation(source);
      image->SetRegions(source->GetLargestPossibleRegion());
      image->Allocate();
      return image;
    }
  } // namespace

  void LabelSetImage::InitializeByLabeledImage(Image::Pointer image)
  {
    if (image.IsNull())
      vexoThrow() << LabelSetNoImageText;
    AccessByItk(static_cast<const Image *>(image.GetPointer()), [&](auto *view) {
      auto labels = MakeImageOnGrid<PixelType>(view);
      // A view covers the whole image in one buffer: plain loops instead of region iterators.
      const auto *in = view->GetBufferPointer();
      PixelType *out = labels->GetBufferPointer();
      const itk::SizeValueType count = view->GetLargestPossibleRegion().GetNumberOfPixels();
      for (itk::SizeValueType i = 0; i < count; ++i)
      {
        if (!IsLabelValue(in[i]))
          vexoThrow() << LabelSetValueText << +in[i] << " at " << view->ComputeIndex(static_cast<itk::OffsetValueType>(i));
        out[i] = static_cast<PixelType>(in[i]);
      }
      AdoptItkImageMemory(labels.GetPointer(), this, nullptr, false);
    });
    // The source's own geometry, not one rebuilt from the ITK view.
    this->SetTimeGeometry(image->GetTimeGeometry()->CloneTimeGeometry());
  }

  Image::Pointer LabelSetImage::CreateLabelMask(PixelType label) const
  {
    if (!this->IsInitialized())
      vexoThrow() << LabelSetEmptyText;
    Image::Pointer mask = Image::New();
    AccessByItk<PixelTypeSeq<PixelType>>(
      static_cast<const Image *>(this),
      [&](auto *view) {
        auto labelMask = MakeImageOnGrid<unsigned char>(view);
        const PixelType *in = view->GetBufferPointer();
        unsigned char *out = labelMask->GetBufferPointer();
        const itk::SizeValueType count = view->GetLargestPossibleRegion().GetNumberOfPixels();
        for (itk::SizeValueType i = 0; i < count; ++i)
          out[i] = in[i] == label ? 1 : 0;
        AdoptItkImageMemory(labelMask.GetPointer(), mask.GetPointer(), nullptr, false);
      },
      std::integer_sequence<unsigned int, 2, 3>{});
    mask->SetTimeGeometry(this->GetTimeGeometry()->CloneTimeGeometry());
    return mask;
  }
} // namespace vexo
