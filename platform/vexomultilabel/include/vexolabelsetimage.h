#ifndef VEXOLABELSETIMAGE_H
#define VEXOLABELSETIMAGE_H

#include <vector>

#include "vexocoreimage.h"
#include "vexolabel.h"

namespace vexo
{
  /** Texts of the label-set image's errors. */
  constexpr const char *LabelSetNoImageText = "LabelSetImage::InitializeByLabeledImage: no image given";
  constexpr const char *LabelSetValueText =
    "LabelSetImage::InitializeByLabeledImage: a label must be a whole number in 0..65535, not ";
  constexpr const char *LabelSetEmptyText = "LabelSetImage::CreateLabelMask: the label-set image holds no labels yet";
  constexpr const char *LabelSetNoLayerText = "LabelSetImage: there is no layer ";
  constexpr const char *LabelSetNoSetText = "LabelSetImage::AddLabelSetToLayer: no label set given";
  /** Names of the labels that InitializeByLabeledImage makes: value 0, and the prefix of the others
   *  ("Label 3"). */
  constexpr const char *LabelSetExteriorName = "Exterior";
  constexpr const char *LabelSetLabelNamePrefix = "Label ";

  /** A segmentation whose voxels hold label values: an image of unsigned short voxels, each value a
   *  label (0 included), with the labels' names and colours in layers of label sets. Copies made by
   *  Image's Clone() are plain images without labels. */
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
     *  types) as labels: layer 0, then the only and active layer, gets one label per value found,
     *  0 included ("Exterior", black; the others "Label <value>" in colours of their own). Throws
     *  vexo::Exception, leaving this image unchanged, when a voxel is not a whole number in 0..65535. */
    void InitializeByLabeledImage(Image::Pointer image);

    /** The layer that edits go to; 0. */
    unsigned int GetActiveLayer() const { return m_ActiveLayer; }
    unsigned int GetNumberOfLayers() const { return static_cast<unsigned int>(m_Layers.size()); }
    /** The labels of `layer`; throws vexo::Exception when there is no such layer. */
    LabelSet *GetLabelSet(unsigned int layer) const;
    /** Adds every label of `labelSet` to `layer` (copies): a value present takes the new name and
     *  colour, the layer's other labels stay. Throws vexo::Exception for a missing layer or set. */
    void AddLabelSetToLayer(unsigned int layer, const LabelSet *labelSet);

    /** A new unsigned char image on this image's grid: 1 where the voxel holds `label`, 0 elsewhere. */
    Image::Pointer CreateLabelMask(PixelType label) const;

  protected:
    LabelSetImage() = default;
    ~LabelSetImage() override = default;

  private:
    std::vector<LabelSet::Pointer> m_Layers;
    unsigned int m_ActiveLayer = 0;
  };
} // namespace vexo

#endif
