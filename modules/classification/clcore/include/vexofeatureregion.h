#ifndef VEXOFEATUREREGION_H
#define VEXOFEATUREREGION_H

#include <itkImageRegion.h>

#include <cstdint>
#include <limits>

#include "vexocoreimage.h"

namespace vexo
{
  /** Smallest and largest voxel value of a whole image, compared as double with strict comparisons
   *  starting from the largest and the lowest double: NaN voxels change nothing, and an image with
   *  no comparable voxel keeps the two starts. */
  struct ImageIntensityRange
  {
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    /** The pixel type's largest and lowest value. */
    double typeMaximum = std::numeric_limits<double>::max();
    double typeLowest = std::numeric_limits<double>::lowest();

    /** The range that a search in the pixel type itself finds, starting from the type's largest
     *  and lowest value (as ITK's minimum/maximum calculator does): the same values, except that
     *  an end no voxel moved is the type's start instead of the double's. */
    double PixelTypeMinimum() const { return minimum == std::numeric_limits<double>::max() ? typeMaximum : minimum; }
    double PixelTypeMaximum() const { return maximum == std::numeric_limits<double>::lowest() ? typeLowest : maximum; }
  };

  /** The intensity range of `count` voxels, searched in slices on ITK's multithreader and merged in
   *  voxel order, so that it equals one pass. Instances exist for the eight scalar pixel types. */
  template <typename TPixel>
  ImageIntensityRange IntensityRangeOfVoxels(const TPixel *voxels, std::uint64_t count);

  /**
   * The region step of the global-feature classes: the part of the image and the mask that a
   * feature computation needs, so that its cost follows the mask and not the volume.
   *
   * The region is the bounding box of the mask's non-zero voxels, grown by the class's reach on
   * every side and clamped to the image. Image and mask are cropped to it once (each in its own
   * pixel type, with the image's geometry moved to the region's first voxel); a computation then
   * runs unchanged on GetImage() and GetMask(). A voxel outside the bounding box has mask value 0,
   * which every inside test (greater than 0, equal to 1, not 0, after any cast) rejects, so a
   * computation that reads nothing beyond its reach gives bit-identical values on the region.
   *
   * What a feature class states, next to its computation, to use it:
   * - its reach R: how many voxels beyond the mask (along each axis) it reads from the image.
   *   A class that only pairs or joins mask voxels with mask voxels (co-occurrence, run length,
   *   first-order statistics) has reach 0; one that reads neighbours outside the mask from the
   *   image has its largest offset or neighbourhood radius.
   * - its whole-image values: values that describe the whole image (its intensity range, the
   *   quantifier's range when the mask is ignored, the image's own description) come from
   *   GetWholeImage() or GetWholeImageRange(), never from the region.
   * Typed views of the image should be taken with read access (through a const Image*): a write
   * view makes every call look like a change of the image, so its whole-image values and the
   * mask's bounding box are found again.
   *
   * Inputs the region step cannot crop (no image or mask, an unsupported pixel type or dimension,
   * more than one channel, a mask of another size, a mask without a non-zero voxel) and regions
   * that would hold more than half of the image are left whole, so that every class reports its
   * own errors and gives its own results unchanged.
   *
   * The mask's bounding box and the image's intensity range are kept for a few recent images
   * under their voxel time (vexo::Image::GetVoxelTime), so that the classes computed one after
   * the other on one image and mask read the whole volume once; images whose voxels may change
   * unseen (see vexo::Image::IsVoxelTimeReliable) are read again on every call.
   */
  class FeatureRegion
  {
  public:
    /** Nothing is read until the region is first asked for, so a computation that needs only
     *  whole-image values or given settings costs nothing here. One object serves one thread. */
    FeatureRegion(const Image::Pointer &image, const Image::Pointer &mask, unsigned int reach);

    /** The image and the mask of the region: crops, or the whole inputs when nothing is cropped. */
    const Image::Pointer &GetImage() const;
    const Image::Pointer &GetMask() const;
    const Image::Pointer &GetWholeImage() const { return m_WholeImage; }
    const Image::Pointer &GetWholeMask() const { return m_WholeMask; }
    unsigned int GetReach() const { return m_Reach; }

    bool IsCropped() const;
    /** The cropped region in the whole image's index space (a 2-D image has one slice at index 0);
     *  when nothing is cropped, the whole image, or an empty region for inputs it cannot read. */
    const itk::ImageRegion<3> &GetRegion() const;

    /** The intensity range of the whole image; throws what the pixel-type dispatch throws for an
     *  image it cannot view. */
    ImageIntensityRange GetWholeImageRange() const { return WholeImageRange(m_WholeImage); }

    /** The intensity range of `image`, all voxels included; kept under the image's voxel time. */
    static ImageIntensityRange WholeImageRange(const Image::Pointer &image);

    /** Switches the region step off for the whole process: every region is then the whole image
     *  and nothing is kept between calls. For tests that compare both paths. */
    static void SetWholeImageMode(bool on);
    static bool GetWholeImageMode();

  private:
    void Resolve() const;

    Image::Pointer m_WholeImage;
    Image::Pointer m_WholeMask;
    unsigned int m_Reach;
    mutable bool m_Resolved = false;
    mutable Image::Pointer m_Image;
    mutable Image::Pointer m_Mask;
    mutable itk::ImageRegion<3> m_Region;
    mutable bool m_Cropped = false;
  };
} // namespace vexo

#endif
