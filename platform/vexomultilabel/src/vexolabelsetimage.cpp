#include "vexolabelsetimage.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>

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
      using ViewType = std::remove_pointer_t<decltype(view)>;
      auto labels = MakeImageOnGrid<PixelType>(view);
      itk::ImageRegionConstIterator<ViewType> in(view, view->GetLargestPossibleRegion());
      itk::ImageRegionIterator<itk::Image<PixelType, ViewType::ImageDimension>> out(labels, labels->GetLargestPossibleRegion());
      for (; !in.IsAtEnd(); ++in, ++out)
      {
        const auto value = in.Get();
        if (!IsLabelValue(value))
          vexoThrow() << LabelSetValueText << +value << " at " << in.GetIndex();
        out.Set(static_cast<PixelType>(value));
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
        using ViewType = std::remove_pointer_t<decltype(view)>;
        auto labelMask = MakeImageOnGrid<unsigned char>(view);
        itk::ImageRegionConstIterator<ViewType> in(view, view->GetLargestPossibleRegion());
        itk::ImageRegionIterator<itk::Image<unsigned char, ViewType::ImageDimension>> out(labelMask, labelMask->GetLargestPossibleRegion());
        for (; !in.IsAtEnd(); ++in, ++out)
          out.Set(in.Get() == label ? 1 : 0);
        AdoptItkImageMemory(labelMask.GetPointer(), mask.GetPointer(), nullptr, false);
      },
      std::integer_sequence<unsigned int, 2, 3>{});
    mask->SetTimeGeometry(this->GetTimeGeometry()->CloneTimeGeometry());
    return mask;
  }
} // namespace vexo
