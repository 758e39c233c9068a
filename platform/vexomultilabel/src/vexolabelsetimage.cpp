/*
 * Turns an image of whole numbers into a label image, and a label image into masks. Voxels are
 * checked and copied into a new buffer, which the target image then adopts, while a table of the
 * values seen yields the first layer's labels. Later edits merge label sets into a layer, and
 * masks are computed from the voxels alone, without looking at the layers.
 */
#include "vexolabelsetimage.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    // The range is tested before any cast to unsigned short, which would otherwise wrap 65536 to
    // 0. NaN fails the first comparison, infinity the second, and 1.5 differs from its floor of 1.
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

    /** A colour of its own for each label value: hues a golden angle apart, so that neighbouring
     *  values differ clearly; black for 0. */
    Color LabelColor(Label::PixelType value)
    {
      Color color;
      color.Fill(0.0f);
      if (value == 0)
        return color;
      // The fraction of value times the constant, scaled to 0..6, picks one of six colour sectors.
      // Value 1 gives 3.71, so sector 3 with f = 0.71 and the colour (0.2, 0.43, 1); value 3 gives
      // 5.12, so sector 5 and about (1, 0.2, 0.9).
      const double hue = std::fmod(value * 0.6180339887498949, 1.0) * 6.0;
      const int sector = static_cast<int>(hue);
      const float f = static_cast<float>(hue - sector), s = 0.8f, p = 1.0f - s, q = 1.0f - s * f, t = 1.0f - s * (1.0f - f);
      const float rgb[6][3] = {{1.0f, t, p}, {q, 1.0f, p}, {p, 1.0f, t}, {p, q, 1.0f}, {t, p, 1.0f}, {1.0f, p, q}};
      color.Set(rgb[sector % 6][0], rgb[sector % 6][1], rgb[sector % 6][2]);
      return color;
    }

    /** An empty ITK image of T on the grid of `source`. */
    template <typename T, typename SourceImage>
    typename itk::Image<T, SourceImage::ImageDimension>::Pointer MakeImageOnGrid(const SourceImage *source)
    {
      auto image = itk::Image<T, SourceImage::ImageDimension>::New();
      image->CopyInformation(source);
      image->SetRegions(source->GetLargestPossibleRegion());
      // Allocate leaves the voxels unset, so the caller has to write every one.
      image->Allocate();
      return image;
    }
  } // namespace

  void LabelSetImage::InitializeByLabeledImage(Image::Pointer image)
  {
    if (image.IsNull())
      vexoThrow() << LabelSetNoImageText;
    std::vector<bool> present(65536, false);
    AccessByItk(static_cast<const Image *>(image.GetPointer()), [&](auto *view) {
      auto labels = MakeImageOnGrid<PixelType>(view);
      // A view covers the whole image in one buffer: plain loops instead of region iterators.
      const auto *in = view->GetBufferPointer();
      PixelType *out = labels->GetBufferPointer();
      const itk::SizeValueType count = view->GetLargestPossibleRegion().GetNumberOfPixels();
      for (itk::SizeValueType i = 0; i < count; ++i)
      {
        // The unary plus promotes char types to int, so that the message shows -3 and not a
        // character. ComputeIndex turns the offset into an index: offset 1 in a row of two is [1,
        // 0].
        if (!IsLabelValue(in[i]))
          vexoThrow() << LabelSetValueText << +in[i] << " at " << view->ComputeIndex(static_cast<itk::OffsetValueType>(i));
        out[i] = static_cast<PixelType>(in[i]);
        present[out[i]] = true;
      }
      // Reached only when all voxels have passed; a throw in the loop discards the new buffer and
      // leaves this image as it was.
      AdoptItkImageMemory(labels.GetPointer(), this, nullptr, false);
    });
    // The source's own geometry, not one rebuilt from the ITK view.
    this->SetTimeGeometry(image->GetTimeGeometry()->CloneTimeGeometry());

    auto labels = LabelSet::New();
    // One label object serves for all values, since AddLabel stores a clone of it.
    auto label = Label::New();
    // The counter must be wider than unsigned short, which could never reach 65536 and end the
    // loop.
    for (unsigned int value = 0; value < present.size(); ++value)
    {
      if (!present[value])
        continue;
      label->SetValue(static_cast<PixelType>(value));
      label->SetName(value == 0 ? std::string(LabelSetExteriorName) : LabelSetLabelNamePrefix + std::to_string(value));
      label->SetColor(LabelColor(label->GetValue()));
      labels->AddLabel(label);
    }
    m_Layers = {labels};
    m_ActiveLayer = 0;
    this->Modified();
  }

  LabelSet *LabelSetImage::GetLabelSet(unsigned int layer) const
  {
    if (layer >= m_Layers.size())
      vexoThrow() << LabelSetNoLayerText << layer << " (the image has " << m_Layers.size() << ")";
    // The layer keeps ownership. InitializeByLabeledImage replaces the layers, so a caller that
    // holds on to the set beyond that needs a smart pointer of its own.
    return m_Layers[layer];
  }

  void LabelSetImage::AddLabelSetToLayer(unsigned int layer, const LabelSet *labelSet)
  {
    if (labelSet == nullptr)
      vexoThrow() << LabelSetNoSetText;
    // Looked up before the loop, so a missing layer throws before anything is changed.
    LabelSet *target = this->GetLabelSet(layer);
    // Copied first: the set may be this layer itself.
    for (const Label::Pointer &label : labelSet->GetLabels())
      target->AddLabel(label);
    this->Modified();
  }

  Image::Pointer LabelSetImage::CreateLabelMask(PixelType label) const
  {
    if (!this->IsInitialized())
      vexoThrow() << LabelSetEmptyText;
    Image::Pointer mask = Image::New();
    // Unsigned short is the only pixel type dispatched, as InitializeByLabeledImage stores no
    // other.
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
