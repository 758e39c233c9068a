// vexo::CLUtil: voxel counting, label merging, extraction and insertion.

#include "vexoclutil.hxx"

namespace vexo
{
  namespace
  {
    /** Writes the label, in the label image's own pixel type, at the selected voxels. */
    template <typename TPixel, unsigned int VDimension>
    void WriteLabel(itk::Image<TPixel, VDimension> *labelImage, const std::vector<bool> &selected, unsigned int label)
    {
      // Converted once, before the loop, so that all selected voxels receive the same value in the
      // image's pixel type.
      const TPixel value = clutil::LabelValue<TPixel>(label);
      TPixel *voxels = labelImage->GetBufferPointer();
      // Flag i belongs to voxel i of the buffer, so selected must be in buffer order and no longer
      // than the image. With flags {false, true, true} and label 5, voxels 1 and 2 become 5 and
      // voxel 0 keeps its value.
      for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
          voxels[i] = value;
    }
  } // namespace

  void CLUtil::CountVoxel(Image::Pointer image, unsigned int &count)
  {
    clutil::Dispatch("CountVoxel", image, [&](auto *view) { itkCountVoxel(view, count); });
  }

  void CLUtil::CountVoxel(Image::Pointer image, std::map<unsigned int, unsigned int> &counts)
  {
    clutil::Dispatch("CountVoxel", image, [&](auto *view) { itkCountVoxel(view, counts); });
  }

  void CLUtil::CountVoxel(Image::Pointer image, unsigned int label, unsigned int &count)
  {
    clutil::Dispatch("CountVoxel", image, [&](auto *view) {
      using PixelType = typename std::remove_pointer_t<decltype(view)>::PixelType;
      // The label goes through the same LabelValue conversion as in WriteLabel, so counting and
      // writing a label agree on its value in a given pixel type.
      itkCountVoxel(view, clutil::LabelValue<PixelType>(label), count);
    });
  }

  void CLUtil::MergeLabels(Image::Pointer &image, const std::map<unsigned int, unsigned int> &labelTable)
  {
    clutil::Dispatch("MergeLabels", image, [&](auto *view) { itkMergeLabels(view, labelTable); });
  }

  void CLUtil::GrabLabel(Image::Pointer &image, Image::Pointer &outImage, unsigned int label)
  {
    clutil::Dispatch3D("GrabLabel", image, [&](auto *view) { itkGrabLabel(view, outImage, label); });
  }

  void CLUtil::InsertLabel(Image::Pointer &mask, Image::Pointer &labelImage, unsigned int label)
  {
    // The mask decides the type of the view here; labelImage is passed on untyped.
    clutil::Dispatch("InsertLabel", mask, [&](auto *view) { itkInsertLabel(view, labelImage, label); });
  }

  void CLUtil::InsertLabelAt(const std::vector<bool> &selected, Image::Pointer &labelImage, unsigned int label)
  {
    // Dispatches on the image being written, since the flags have no pixel type. Errors from the
    // dispatch carry the name InsertLabel.
    clutil::Dispatch("InsertLabel", labelImage, [&](auto *view) { WriteLabel(view, selected, label); });
  }
} // namespace vexo
