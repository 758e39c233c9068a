/*
 * Draws one slice of a reference geometry, with all images of a node list resampled onto it, into
 * an RGB picture. Compose checks the images, fits the slice into the picture and works out for
 * each image a linear map from picture pixel to voxel index, kept in a Layer. DrawLayer then takes
 * the nearest voxel for each pixel. Layers are painted in list order: a grey image covers what
 * lies below it, a binary one mixes its colour in. The grey ranges are cached from one call to the
 * next.
 */
#include "vexoslicecompositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "vexocolorproperty.h"
#include "vexocoreimage.h"
#include "vexodrawablevoxels.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexovoxelrange.h"

namespace vexo
{
  // Remembers the value range of each grey image, so that its voxels are scanned again only after
  // a change. An entry holds a reference to its image; the address it is found by can therefore
  // not pass to another image while the entry exists.
  struct SliceCompositor::RangeCache
  {
    struct Entry
    {
      Image::ConstPointer image;
      itk::ModifiedTimeType voxelTime = 0;
      VoxelRange range;
      // Set by Get and cleared by KeepUsed, which drops the entries that were not asked for in
      // between.
      bool used = false;
    };
    std::vector<Entry> entries;

    VoxelRange Get(const Image &image)
    {
      auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.image == &image; });
      // A new entry falls through to the scan below, and so does a known image whose voxel time
      // has moved or cannot be relied on.
      if (found == entries.end())
        found = entries.insert(entries.end(), Entry{&image, 0, {}, false});
      else if (image.IsVoxelTimeReliable() && found->voxelTime == image.GetVoxelTime())
      {
        found->used = true;
        return found->range;
      }
      // The time is read first: a write during the scan then makes the next call scan again.
      found->voxelTime = image.GetVoxelTime();
      found->range = ComputeVoxelRange(image);
      found->used = true;
      return found->range;
    }

    /** Forgets the images not drawn since the last call, so that the cache keeps none alive. */
    void KeepUsed()
    {
      entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry &e) { return !e.used; }), entries.end());
      for (Entry &entry : entries)
        entry.used = false;
    }
  };

  namespace
  {
    /** Terms this small over the whole picture are below any voxel edge. */
    constexpr double NegligibleDrift = 1e-9;

    /** One image of the scene, ready to be sampled: picture pixel (x, y) lies at its continuous
     *  index start + x perColumn + y perRow, shifted by half a voxel so that truncation rounds. */
    struct Layer
    {
      // A plain pointer is enough: layers live only within Compose, whose node list holds the
      // nodes.
      const DataNode *node = nullptr;
      Image::ConstPointer image;
      std::unique_ptr<ImageReadAccessor> read;
      std::array<std::int64_t, 3> size{};
      // Counted in voxels, not bytes: an image of 4 x 5 x 6 has the strides 1, 4 and 20.
      std::array<std::int64_t, 3> stride{};
      bool binary = false;
      VoxelRange range;
      // For each colour channel, the new value of a pixel by its old one; filled for binary layers
      // only.
      std::array<std::array<unsigned char, 256>, 3> blend{};
      std::array<double, 3> start{}, perColumn{}, perRow{};
    };

    std::string NodeText(const DataNode &node)
    {
      return node.GetName().empty() ? std::string("an image") : "the image \"" + node.GetName() + "\"";
    }

    /** The voxel offset of continuous index t (already shifted by half a voxel) on one axis, or -1. */
    inline std::int64_t AxisOffset(double t, std::int64_t size, std::int64_t stride)
    {
      // The range is tested before the cast, because truncation would turn -0.1 into voxel 0.
      // Index -0.4 arrives as 0.1 and belongs to voxel 0, index -0.6 arrives as -0.1 and is
      // outside. A NaN fails the first comparison and is outside too.
      return t >= 0.0 && t < double(size) ? std::int64_t(t) * stride : -1;
    }

    unsigned char GreyOf(double value, const VoxelRange &range)
    {
      // An image with a single value, or a range that holds NaN, is drawn black instead of
      // dividing by zero.
      if (!(range.maximum > range.minimum))
        return 0;
      // In a range of 0 to 1000 the value 500 gives 127.5, which the last line rounds to 128.
      const double grey = (value - range.minimum) * 255.0 / (range.maximum - range.minimum);
      // Written as a negation so that NaN ends here as well; casting it to unsigned char would be
      // undefined.
      if (!(grey > 0.0))
        return 0;
      return grey >= 255.0 ? 255 : static_cast<unsigned char>(grey + 0.5);
    }

    /** Calls draw(x, value) for every pixel x of picture row y that lies inside the layer's image. */
    template <class T, class Draw>
    void ForEachSample(const Layer &layer, unsigned int y, unsigned int xBegin, unsigned int xEnd, const std::vector<std::int64_t> &columns, int columnAxis, Draw &&draw)
    {
      const T *voxels = static_cast<const T *>(layer.read->GetData());
      if (columnAxis >= 0)
      {
        // The columns move along one image axis only: their offsets come from the table, the
        // rest of the offset from the row.
        std::int64_t rowOffset = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
          if (axis == columnAxis)
            continue;
          // This offset is the same for the whole row, so if it lies outside the image no pixel of
          // the row can hit a voxel.
          const std::int64_t offset = AxisOffset(layer.start[axis] + y * layer.perRow[axis], layer.size[axis], layer.stride[axis]);
          if (offset < 0)
            return;
          rowOffset += offset;
        }
        const T *row = voxels + rowOffset;
        for (unsigned int x = xBegin; x < xEnd; ++x)
          if (columns[x] >= 0)
            draw(x, row[columns[x]]);
        return;
      }
      // The general case, for slices oblique to the image: all three axes are worked out for each
      // pixel. The inner loop stops at the first axis that is outside, and the offset, spoilt by
      // the -1, is then not used.
      for (unsigned int x = xBegin; x < xEnd; ++x)
      {
        std::int64_t offset = 0;
        bool inside = true;
        for (int axis = 0; axis < 3 && inside; ++axis)
        {
          const std::int64_t o = AxisOffset(layer.start[axis] + x * layer.perColumn[axis] + y * layer.perRow[axis], layer.size[axis], layer.stride[axis]);
          inside = o >= 0;
          offset += o;
        }
        if (inside)
          draw(x, voxels[offset]);
      }
    }

    template <class T>
    void DrawLayer(const Layer &layer, unsigned int width, unsigned int yBegin, unsigned int yEnd, unsigned int xBegin, unsigned int xEnd, unsigned char *rgb)
    {
      // The axis the columns move along, when they move along one only and the rows do not.
      int columnAxis = -1;
      int moving = 0;
      // The step times the picture width is the whole way the columns travel along this axis;
      // below the tolerance the axis counts as standing still.
      for (int axis = 0; axis < 3; ++axis)
        if (std::abs(layer.perColumn[axis]) * width > NegligibleDrift)
        {
          columnAxis = axis;
          ++moving;
        }
      // The table is built once for all rows, which holds only if the rows do not move along the
      // same axis. The count is tested first, so perRow is not read at index -1 when no axis
      // moves.
      if (moving != 1 || std::abs(layer.perRow[columnAxis]) * yEnd > NegligibleDrift)
        columnAxis = -1;
      std::vector<std::int64_t> columns;
      if (columnAxis >= 0)
      {
        // Pixels whose column falls outside the image keep or get -1, which ForEachSample skips.
        columns.assign(width, -1);
        for (unsigned int x = xBegin; x < xEnd; ++x)
          columns[x] = AxisOffset(layer.start[columnAxis] + x * layer.perColumn[columnAxis], layer.size[columnAxis], layer.stride[columnAxis]);
      }

      // Greys of the small integer types come from a table of every value.
      constexpr bool tabled = std::is_integral_v<T> && sizeof(T) <= 2;
      std::vector<unsigned char> greys;
      if (tabled && !layer.binary)
      {
        // This makes 256 entries for one-byte types and 65536 for two-byte types. An entry's index
        // is the value minus the smallest value of the type: for short, -32768 is at 0 and the
        // value 0 at 32768. The lookup below must use the same shift.
        greys.resize(std::size_t(1) << (8 * sizeof(T)));
        for (std::size_t i = 0; i < greys.size(); ++i)
          greys[i] = GreyOf(double(T(std::int64_t(std::numeric_limits<T>::min()) + std::int64_t(i))), layer.range);
      }

      for (unsigned int y = yBegin; y < yEnd; ++y)
      {
        // Rows follow each other without padding, three bytes to a pixel.
        unsigned char *row = rgb + std::size_t(y) * width * 3;
        if (layer.binary)
          ForEachSample<T>(layer, y, xBegin, xEnd, columns, columnAxis, [&](unsigned int x, T value) {
            // Zero is background and leaves the layers below as they are; any other value counts
            // as set, whatever its size.
            if (value == T(0))
              return;
            unsigned char *pixel = row + 3 * std::size_t(x);
            for (int c = 0; c < 3; ++c)
              pixel[c] = layer.blend[c][pixel[c]];
          });
        else
          ForEachSample<T>(layer, y, xBegin, xEnd, columns, columnAxis, [&](unsigned int x, T value) {
            // Every voxel inside the image overwrites the pixel, black ones included. Only pixels
            // outside the image still show earlier layers.
            unsigned char grey;
            if constexpr (tabled)
              grey = greys[std::size_t(std::int64_t(value) - std::int64_t(std::numeric_limits<T>::min()))];
            else
              grey = GreyOf(double(value), layer.range);
            unsigned char *pixel = row + 3 * std::size_t(x);
            pixel[0] = pixel[1] = pixel[2] = grey;
          });
      }
    }
  } // namespace

  SliceCompositor::SliceCompositor() : m_Ranges(new RangeCache) {}

  SliceCompositor::~SliceCompositor() = default;

  // The caller provides width x height x 3 bytes in rgb. Null nodes, nodes without an image and
  // uninitialised images are passed over; an image that cannot be drawn throws before the picture
  // is cleared, so the old picture survives.
  void SliceCompositor::Compose(const DataStorage::SetOfObjects &nodes,
                                const BaseGeometry &reference,
                                unsigned int slice,
                                unsigned int width,
                                unsigned int height,
                                unsigned char *rgb)
  {
    // Every image is checked before a pixel is drawn.
    std::vector<std::unique_ptr<Layer>> layers;
    for (const DataNode::Pointer &node : nodes)
    {
      const auto *image = node ? dynamic_cast<const Image *>(node->GetData()) : nullptr;
      if (image == nullptr || !image->IsInitialized())
        continue;
      if (image->GetDimension() > 3)
        vexoThrow() << NodeText(*node) << " has " << image->GetDimension() << " dimensions; only 2-D and 3-D images can be drawn";
      const PixelType type = image->GetPixelType(0);
      // The visitor is called with an empty function just for its result, which tells whether the
      // type is drawable. The same visitor picks the type for DrawLayer below, so the two cannot
      // disagree.
      if (!drawing::VisitDrawableType(type, [](auto) {}))
        vexoThrow() << NodeText(*node) << " has the pixel type " << type.GetPixelTypeAsString()
                    << "; only scalar images of char, unsigned char, short, unsigned short, int, unsigned int, float or double can be drawn";
      auto layer = std::make_unique<Layer>();
      layer->node = node;
      layer->image = image;
      layers.push_back(std::move(layer));
    }

    std::memset(rgb, 0, std::size_t(width) * height * 3);
    const auto columnsOfReference = std::lround(reference.GetExtent(0));
    const auto rowsOfReference = std::lround(reference.GetExtent(1));
    // An empty slice or picture ends here, after the clearing, and before the divisions below
    // could meet a zero extent.
    if (columnsOfReference <= 0 || rowsOfReference <= 0 || width == 0 || height == 0)
    {
      m_Ranges->KeepUsed();
      return;
    }

    // The slice's extent in mm, fitted into the picture and centred.
    const Vector3D spacing = reference.GetSpacing();
    const double widthMm = columnsOfReference * spacing[0];
    const double heightMm = rowsOfReference * spacing[1];
    // Pixels per mm. The smaller ratio makes both sides fit: a slice of 100 x 50 mm in 400 x 400
    // pixels gets min(4, 8) = 4, so left is 0 and top is (400 - 200) / 2 = 100.
    const double scale = std::min(width / widthMm, height / heightMm);
    const double left = (width - widthMm * scale) / 2.0;
    const double top = (height - heightMm * scale) / 2.0;
    // A pixel is drawn when its centre lies inside the slice.
    const auto xBegin = static_cast<unsigned int>(std::clamp(std::ceil(left - 0.5), 0.0, double(width)));
    const auto xEnd = static_cast<unsigned int>(std::clamp(std::ceil(left + widthMm * scale - 0.5), 0.0, double(width)));
    const auto yBegin = static_cast<unsigned int>(std::clamp(std::ceil(top - 0.5), 0.0, double(height)));
    // In that example the rows run from ceil(99.5) = 100 up to, but not including, ceil(299.5) =
    // 300. The clamp keeps the range inside the picture buffer.
    const auto yEnd = static_cast<unsigned int>(std::clamp(std::ceil(top + heightMm * scale - 0.5), 0.0, double(height)));
    // Reference index of pixel (x, y): (origin0 + x step0, origin1 + y step1, slice).
    const double step0 = 1.0 / (scale * spacing[0]);
    const double step1 = 1.0 / (scale * spacing[1]);
    // Whole indices are voxel centres, so the slice's edge is at -0.5, and the other 0.5 is the
    // centre of the pixel. With spacing 1, scale 4 and left 0 the step is 0.25 and pixels 0 to 3
    // lie at -0.375, -0.125, 0.125 and 0.375, all nearest to voxel 0.
    const double origin0 = -0.5 + (0.5 - left) * step0;
    const double origin1 = -0.5 + (0.5 - top) * step1;

    const auto &referenceMatrix = reference.GetIndexToWorldTransform()->GetMatrix();
    const auto referenceOffset = reference.GetIndexToWorldTransform()->GetOffset();
    for (auto &layer : layers)
    {
      const Image &image = *layer->image;
      const BaseGeometry *geometry = image.GetGeometry(0);
      const auto inverse = geometry->GetIndexToWorldTransform()->GetMatrix().GetInverse();
      const auto offset = geometry->GetIndexToWorldTransform()->GetOffset();
      // Reference index -> world -> this image's index: index = B r + b.
      double b[3];
      for (unsigned int i = 0; i < 3; ++i)
      {
        b[i] = 0.0;
        for (unsigned int k = 0; k < 3; ++k)
          b[i] += inverse[i][k] * (referenceOffset[k] - offset[k]);
      }
      for (unsigned int i = 0; i < 3; ++i)
      {
        // Row i of B, the product of the inverse and the reference matrix: how far this image's
        // index i moves for one step along each reference axis.
        double column[3];
        for (unsigned int j = 0; j < 3; ++j)
        {
          column[j] = 0.0;
          for (unsigned int k = 0; k < 3; ++k)
            column[j] += inverse[i][k] * referenceMatrix[k][j];
        }
        // The last 0.5 is the half voxel that AxisOffset expects; without it, truncation would
        // pick the lower voxel instead of the nearest.
        layer->start[i] = column[0] * origin0 + column[1] * origin1 + column[2] * slice + b[i] + 0.5;
        layer->perColumn[i] = column[0] * step0;
        layer->perRow[i] = column[1] * step1;
      }
      std::int64_t stride = 1;
      for (unsigned int axis = 0; axis < 3; ++axis)
      {
        layer->size[axis] = image.GetDimension(axis);
        layer->stride[axis] = stride;
        stride *= layer->size[axis];
      }
      // The product is zero if any side is zero, and such an image has no voxel to sample.
      if (stride == 0)
        continue;

      bool binary = false;
      layer->node->GetBoolProperty(DataNode::BinaryPropertyKey, binary);
      layer->binary = binary;
      if (binary)
      {
        // Red is the colour of a binary image whose node has no colour property.
        Color color;
        color.Set(1.0f, 0.0f, 0.0f);
        if (const auto *property = dynamic_cast<const ColorProperty *>(layer->node->GetProperty(ColorPropertyKey)))
          color = property->GetColor();
        for (int c = 0; c < 3; ++c)
        {
          const double component = std::clamp(double(color[c]), 0.0, 1.0);
          // Half the old value and half the colour, rounded. For a full component, 0 becomes 128
          // and 255 stays 255. The largest result is 255.5, which truncates to 255 and so fits the
          // byte.
          for (int below = 0; below < 256; ++below)
            layer->blend[c][below] = static_cast<unsigned char>((below + 255.0 * component) * 0.5 + 0.5);
        }
      }
      else
        layer->range = m_Ranges->Get(image);

      // DrawLayer reads the voxels through this accessor, so it has to be open first. It stays
      // with its layer until Compose returns.
      layer->read = std::make_unique<ImageReadAccessor>(layer->image, image.GetChannelData(0).GetPointer());
      drawing::VisitDrawableType(image.GetPixelType(0), [&](auto tag) {
        DrawLayer<decltype(tag)>(*layer, width, yBegin, yEnd, xBegin, xEnd, rgb);
      });
    }
    // Ranges of images that were not drawn as grey in this picture are given up here, together
    // with the references to those images.
    m_Ranges->KeepUsed();
  }
} // namespace vexo
