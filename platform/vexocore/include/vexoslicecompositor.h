#ifndef VEXOSLICECOMPOSITOR_H
#define VEXOSLICECOMPOSITOR_H

#include <memory>

#include "VexoCoreExport.h"
#include "vexodatastorage.h"
#include "vexogeometry.h"

namespace vexo
{
  /** Draws one slice of a scene in software, without a display.
   *
   *  The slice's in-plane extent (voxel edges, in mm) is fitted into the picture with its aspect
   *  ratio kept and centred; the rest is black. Picture row 0 shows the smallest index along the
   *  second axis. Every pixel centre is mapped to world coordinates and every image of the nodes is
   *  sampled there (nearest voxel, halves rounded up), in the order of the nodes:
   *  - an image whose node is not "binary" is drawn opaque in grey, 255 (v - min) / (max - min)
   *    over its own finite range, rounded (a constant image, a NaN and values below the range give 0);
   *  - an image whose node is "binary" blends its non-zero voxels at opacity 0.5 with the node's
   *    "color" (red when it has none): round(0.5 below + 0.5 * 255 * colour).
   *  Nodes without an image are skipped. The grey range of each image is kept between calls while
   *  its voxels stay unchanged. */
  class VEXOCORE_EXPORT SliceCompositor
  {
  public:
    /** The property holding a binary image's colour. */
    static constexpr const char *ColorPropertyKey = "color";

    SliceCompositor();
    ~SliceCompositor();
    SliceCompositor(const SliceCompositor &) = delete;
    SliceCompositor &operator=(const SliceCompositor &) = delete;

    /** Draws slice `slice` (an index along the third axis of `reference`) of the images of
     *  `nodes` into `rgb`: `width` x `height` pixels of three bytes (red, green, blue), row after
     *  row. Throws vexo::Exception, before drawing anything, for an image of more than three
     *  dimensions or of a pixel type other than one scalar of char, unsigned char, short,
     *  unsigned short, int, unsigned int, float or double. */
    void Compose(const DataStorage::SetOfObjects &nodes,
                 const BaseGeometry &reference,
                 unsigned int slice,
                 unsigned int width,
                 unsigned int height,
                 unsigned char *rgb);

  private:
    struct RangeCache;
    std::unique_ptr<RangeCache> m_Ranges;
  };
} // namespace vexo

#endif
