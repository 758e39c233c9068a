#ifndef VEXOLABELSETIMAGE_H
#define VEXOLABELSETIMAGE_H

#include "vexocoreimage.h"

namespace vexo
{
  /** Texts of the label-set image's errors. */
  constexpr const char *LabelSetNoImageText = "LabelSetImage::InitializeByLabeledImage: no image given";
  constexpr const char *LabelSetValueText =
    "LabelSetImage::InitializeByLabeledImage: a label must be a whole number in 0..65535, not ";
  constexpr const char *LabelSetEmptyText = "LabelSetImage::CreateLabelMask: the label-set image holds no labels yet";

  /** A segmentation whose voxels hold label values: an image of unsigned short voxels, each value a
   *  label (0 included). */
  class LabelSetImage : public Image
  {
  public:
    using Self = LabelSetImage;
    using Superclass = Image;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using PixelType = unsigned short;
    itkNewMacro(Self);
    itkTypeMacro(LabelSetImage, Image);

    /** Takes the voxels, grid and geometry of `image` (2-D or 3-D, one of the eight scalar pixel
     *  types) as labels. Throws vexo::Exception, leaving this image unchanged, when a voxel is not a
     *  whole number in 0..65535. */
    void InitializeByLabeledImage(Image::Pointer image);

    /** A new unsigned char image on this image's grid: 1 where the voxel holds `label`, 0 elsewhere. */
    Image::Pointer CreateLabelMask(PixelType label) const;

  protected:
    LabelSetImage() = default;
    ~LabelSetImage() override = default;
  };
} // namespace vexo

#endif
