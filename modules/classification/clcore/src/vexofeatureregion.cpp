#include "vexofeatureregion.h"

#include <itkMultiThreaderBase.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>
#include <vector>

#include "vexoimageaccessbyitk.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    std::atomic<bool> WholeImageMode{false};

    // A region that holds more than this share of the image is not worth a copy.
    constexpr double LargestCroppedShare = 0.5;
    // Results kept per kind: the masks and images of a few feature runs at once.
    constexpr std::size_t CachedEntries = 8;

    /** Non-zero voxels of a mask, as the smallest and largest index per axis. */
    struct MaskBox
    {
      bool any = false;
      std::int64_t low[3] = {0, 0, 0};
      std::int64_t high[3] = {0, 0, 0};
    };

    /** Values derived from an image's voxels, kept under its voxel time. Keys are never
     *  dereferenced: an image that is gone cannot match, since a new image at the same address has
     *  a voxel time of its own. */
    template <typename TValue>
    class VoxelCache
    {
    public:
      template <typename TCompute>
      TValue Get(const Image *image, TCompute compute)
      {
        if (!image->IsVoxelTimeReliable())
          return compute();
        const itk::ModifiedTimeType time = image->GetVoxelTime();
        {
          std::lock_guard<std::mutex> lock(m_Mutex);
          for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if (it->image == image && it->time == time)
            {
              const Entry found = *it;
              m_Entries.erase(it);
              m_Entries.push_front(found);
              return found.value;
            }
        }
        TValue value = compute();
        // A write that opened while the voxels were read moved the time: such a value is not kept.
        if (image->IsVoxelTimeReliable() && image->GetVoxelTime() == time)
        {
          std::lock_guard<std::mutex> lock(m_Mutex);
          m_Entries.push_front({image, time, value});
          if (m_Entries.size() > CachedEntries)
            m_Entries.pop_back();
        }
        return value;
      }

    private:
      struct Entry
      {
        const Image *image;
        itk::ModifiedTimeType time;
        TValue value;
      };
      std::mutex m_Mutex;
      std::deque<Entry> m_Entries;
    };

    VoxelCache<MaskBox> &MaskBoxes()
    {
      static VoxelCache<MaskBox> cache;
      return cache;
    }

    VoxelCache<ImageIntensityRange> &IntensityRanges()
    {
      static VoxelCache<ImageIntensityRange> cache;
      return cache;
    }

    /** Runs `work(first, last)` over [0, count) in slices on ITK's multithreader, one slice per
     *  call, and returns the slices' results in slice order. */
    template <typename TResult, typename TWork>
    std::vector<TResult> InSlices(std::uint64_t count, TWork work)
    {
      const std::uint64_t slices = std::max<std::uint64_t>(
        1, std::min<std::uint64_t>(count, 4 * itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()));
      std::vector<TResult> results(slices);
      auto threader = itk::MultiThreaderBase::New();
      threader->ParallelizeArray(
        0,
        slices,
        [&](itk::SizeValueType slice) {
          results[slice] = work(count * slice / slices, count * (slice + 1) / slices);
        },
        nullptr);
      return results;
    }

    bool ValidImage(const Image *image)
    {
      return image != nullptr && image->IsInitialized() && (image->GetDimension() == 2 || image->GetDimension() == 3) &&
             image->GetNumberOfChannels() == 1 && image->GetPixelType().GetNumberOfComponents() == 1;
    }

    bool ScalarOfSupportedType(const Image *image)
    {
      bool supported = true;
      try
      {
        // The dispatch's own test; the view is only made and dropped.
        AccessByItk(image, [](auto *) {});
      }
      catch (const std::exception &)
      {
        supported = false;
      }
      return supported;
    }

    /** Byte index of the first non-zero byte of `bytes[begin, end)`, or `end`. */
    std::size_t FirstNonZeroByte(const unsigned char *bytes, std::size_t begin, std::size_t end)
    {
      std::size_t b = begin;
      for (; b + 8 <= end; b += 8)
      {
        std::uint64_t word;
        std::memcpy(&word, bytes + b, 8);
        if (word != 0)
          break;
      }
      for (; b < end; ++b)
        if (bytes[b] != 0)
          return b;
      return end;
    }

    /** Byte index of the last non-zero byte of `bytes[begin, end)`, or `end` when all are 0. */
    std::size_t LastNonZeroByte(const unsigned char *bytes, std::size_t begin, std::size_t end)
    {
      std::size_t b = end;
      for (; b >= begin + 8; b -= 8)
      {
        std::uint64_t word;
        std::memcpy(&word, bytes + b - 8, 8);
        if (word != 0)
          break;
      }
      for (; b > begin; --b)
        if (bytes[b - 1] != 0)
          return b - 1;
      return end;
    }

    // A voxel whose bytes are all 0 is 0 in every pixel type and after every cast, while every value
    // that an inside test could accept (NaN and -0.0 included) has a non-zero byte: the box of the
    // voxels with a non-zero byte holds every voxel that any class counts.
    MaskBox ScanMaskBox(const Image *mask)
    {
      const unsigned int n0 = mask->GetDimension(0);
      const unsigned int n1 = mask->GetDimension(1);
      const unsigned int n2 = mask->GetDimension() > 2 ? mask->GetDimension(2) : 1;
      const std::size_t voxelBytes = mask->GetPixelType().GetSize();
      const std::size_t rowBytes = std::size_t(n0) * voxelBytes;
      ImageReadAccessor access{Image::ConstPointer(mask)};
      const auto *bytes = static_cast<const unsigned char *>(access.GetData());

      const std::uint64_t rows = std::uint64_t(n1) * n2;
      const std::vector<MaskBox> parts = InSlices<MaskBox>(rows, [&](std::uint64_t first, std::uint64_t last) {
        MaskBox box;
        for (std::uint64_t row = first; row < last; ++row)
        {
          const std::size_t start = std::size_t(row) * rowBytes;
          const std::size_t end = start + rowBytes;
          const std::size_t firstByte = FirstNonZeroByte(bytes, start, end);
          if (firstByte == end)
            continue;
          const std::size_t lastByte = LastNonZeroByte(bytes, firstByte, end);
          const std::int64_t x0 = std::int64_t((firstByte - start) / voxelBytes);
          const std::int64_t x1 = std::int64_t((lastByte - start) / voxelBytes);
          const std::int64_t y = std::int64_t(row % n1);
          const std::int64_t z = std::int64_t(row / n1);
          if (!box.any)
          {
            box = {true, {x0, y, z}, {x1, y, z}};
            continue;
          }
          box.low[0] = std::min(box.low[0], x0);
          box.high[0] = std::max(box.high[0], x1);
          box.low[1] = std::min(box.low[1], y);
          box.high[1] = std::max(box.high[1], y);
          box.low[2] = std::min(box.low[2], z);
          box.high[2] = std::max(box.high[2], z);
        }
        return box;
      });

      MaskBox box;
      for (const MaskBox &part : parts)
      {
        if (!part.any)
          continue;
        if (!box.any)
        {
          box = part;
          continue;
        }
        for (unsigned int d = 0; d < 3; ++d)
        {
          box.low[d] = std::min(box.low[d], part.low[d]);
          box.high[d] = std::max(box.high[d], part.high[d]);
        }
      }
      return box;
    }

    ImageIntensityRange ScanIntensityRange(const Image *image)
    {
      ImageIntensityRange range;
      AccessByItk(image, [&](auto *typed) {
        range = IntensityRangeOfVoxels(typed->GetBufferPointer(), typed->GetBufferedRegion().GetNumberOfPixels());
      });
      return range;
    }

    /** A copy of `region` of `image`, in its pixel type, on the image's grid moved to the region's
     *  first voxel: the same index-to-world matrix, so spacing and direction stay bit for bit. */
    Image::Pointer Crop(const Image *image, const itk::ImageRegion<3> &region)
    {
      const unsigned int dimension = image->GetDimension();
      unsigned int sizes[3];
      for (unsigned int d = 0; d < 3; ++d)
        sizes[d] = static_cast<unsigned int>(region.GetSize(d));

      auto crop = Image::New();
      crop->InitializeLayout(image->GetPixelType(), dimension, sizes);
      const BaseGeometry *geometry = image->GetGeometry(0);
      SlicedGeometry3D *sliced = crop->GetSlicedGeometry(0);
      BaseGeometry::Pointer slice = sliced->GetSliceGeometry(0)->Clone();
      slice->GetIndexToWorldTransform()->SetMatrix(geometry->GetIndexToWorldTransform()->GetMatrix());
      Point3D start, origin;
      for (unsigned int d = 0; d < 3; ++d)
        start[d] = static_cast<double>(region.GetIndex(d));
      geometry->IndexToWorld(start, origin);
      slice->SetOrigin(origin);
      sliced->InitializeUniformSlices(slice, dimension > 2 ? sizes[2] : 1);
      auto timeGeometry = ProportionalTimeGeometry::New();
      timeGeometry->Initialize(sliced, 1);
      crop->SetTimeGeometry(timeGeometry);
      crop->SetBuffer(ImageBuffer::Allocate(crop->GetByteSize(), false));

      const std::size_t voxelBytes = image->GetPixelType().GetSize();
      const std::size_t n0 = image->GetDimension(0);
      const std::size_t n1 = image->GetDimension(1);
      const std::size_t rowBytes = sizes[0] * voxelBytes;
      ImageReadAccessor read{Image::ConstPointer(image)};
      ImageWriteAccessor write(crop);
      const auto *from = static_cast<const unsigned char *>(read.GetData());
      auto *to = static_cast<unsigned char *>(write.GetData());
      for (std::size_t z = 0; z < sizes[2]; ++z)
        for (std::size_t y = 0; y < sizes[1]; ++y)
        {
          const std::size_t source =
            ((std::size_t(region.GetIndex(2)) + z) * n1 + std::size_t(region.GetIndex(1)) + y) * n0 +
            std::size_t(region.GetIndex(0));
          std::memcpy(to + (z * sizes[1] + y) * rowBytes, from + source * voxelBytes, rowBytes);
        }
      return crop;
    }
  } // namespace

  template <typename TPixel>
  ImageIntensityRange IntensityRangeOfVoxels(const TPixel *voxels, std::uint64_t count)
  {
    struct Part
    {
      double minimum = std::numeric_limits<double>::max();
      double maximum = std::numeric_limits<double>::lowest();
    };
    const std::vector<Part> parts = InSlices<Part>(count, [&](std::uint64_t first, std::uint64_t last) {
      Part part;
      if constexpr (std::is_integral_v<TPixel>)
      {
        // Every integer compares, so the search can run in the pixel type, where it vectorises.
        if (first == last)
          return part;
        TPixel low = voxels[first], high = voxels[first];
        for (std::uint64_t i = first + 1; i < last; ++i)
        {
          low = voxels[i] < low ? voxels[i] : low;
          high = voxels[i] > high ? voxels[i] : high;
        }
        part.minimum = static_cast<double>(low);
        part.maximum = static_cast<double>(high);
      }
      else
      {
        // Strict comparisons: NaN changes nothing.
        for (std::uint64_t i = first; i < last; ++i)
        {
          const double value = static_cast<double>(voxels[i]);
          if (value < part.minimum)
            part.minimum = value;
          if (value > part.maximum)
            part.maximum = value;
        }
      }
      return part;
    });
    // Merged in voxel order with the same strict comparisons: among equal values (0 and -0) the
    // first one found wins, as in a single pass.
    ImageIntensityRange range;
    for (const Part &part : parts)
    {
      if (part.minimum < range.minimum)
        range.minimum = part.minimum;
      if (part.maximum > range.maximum)
        range.maximum = part.maximum;
    }
    range.typeMaximum = static_cast<double>(std::numeric_limits<TPixel>::max());
    range.typeLowest = static_cast<double>(std::numeric_limits<TPixel>::lowest());
    return range;
  }

#define VEXO_INTENSITY_RANGE_INSTANCE(T) template ImageIntensityRange IntensityRangeOfVoxels<T>(const T *, std::uint64_t);
  VEXO_INTENSITY_RANGE_INSTANCE(char)
  VEXO_INTENSITY_RANGE_INSTANCE(unsigned char)
  VEXO_INTENSITY_RANGE_INSTANCE(short)
  VEXO_INTENSITY_RANGE_INSTANCE(unsigned short)
  VEXO_INTENSITY_RANGE_INSTANCE(int)
  VEXO_INTENSITY_RANGE_INSTANCE(unsigned int)
  VEXO_INTENSITY_RANGE_INSTANCE(float)
  VEXO_INTENSITY_RANGE_INSTANCE(double)
#undef VEXO_INTENSITY_RANGE_INSTANCE

  void FeatureRegion::SetWholeImageMode(bool on) { WholeImageMode = on; }

  bool FeatureRegion::GetWholeImageMode() { return WholeImageMode; }

  ImageIntensityRange FeatureRegion::WholeImageRange(const Image::Pointer &image)
  {
    if (image.IsNull())
      vexoThrow() << "FeatureRegion: no image given";
    const Image *constImage = image.GetPointer();
    if (WholeImageMode)
      return ScanIntensityRange(constImage);
    return IntensityRanges().Get(constImage, [&] { return ScanIntensityRange(constImage); });
  }

  FeatureRegion::FeatureRegion(const Image::Pointer &image, const Image::Pointer &mask, unsigned int reach)
    : m_WholeImage(image), m_WholeMask(mask), m_Reach(reach)
  {
  }

  const Image::Pointer &FeatureRegion::GetImage() const
  {
    this->Resolve();
    return m_Image;
  }

  const Image::Pointer &FeatureRegion::GetMask() const
  {
    this->Resolve();
    return m_Mask;
  }

  bool FeatureRegion::IsCropped() const
  {
    this->Resolve();
    return m_Cropped;
  }

  const itk::ImageRegion<3> &FeatureRegion::GetRegion() const
  {
    this->Resolve();
    return m_Region;
  }

  void FeatureRegion::Resolve() const
  {
    if (m_Resolved)
      return;
    m_Resolved = true;
    m_Image = m_WholeImage;
    m_Mask = m_WholeMask;
    const Image *image = m_WholeImage.GetPointer();
    const Image *mask = m_WholeMask.GetPointer();
    if (!ValidImage(image) || !ValidImage(mask))
      return;
    const unsigned int dimension = image->GetDimension();
    if (mask->GetDimension() != dimension)
      return;
    itk::Size<3> size;
    size.Fill(1);
    for (unsigned int d = 0; d < dimension; ++d)
    {
      size[d] = image->GetDimension(static_cast<int>(d));
      if (mask->GetDimension(static_cast<int>(d)) != size[d])
        return;
    }
    if (!ScalarOfSupportedType(image) || !ScalarOfSupportedType(mask))
      return;
    m_Region.SetSize(size);
    if (WholeImageMode)
      return;

    const MaskBox box = MaskBoxes().Get(mask, [&] { return ScanMaskBox(mask); });
    if (!box.any)
      return;

    itk::ImageRegion<3> region;
    for (unsigned int d = 0; d < 3; ++d)
    {
      const std::int64_t grow = d < dimension ? std::int64_t(m_Reach) : 0;
      const std::int64_t low = std::max<std::int64_t>(0, box.low[d] - grow);
      const std::int64_t high = std::min<std::int64_t>(std::int64_t(size[d]) - 1, box.high[d] + grow);
      region.SetIndex(d, low);
      region.SetSize(d, static_cast<itk::SizeValueType>(high - low + 1));
    }
    if (static_cast<double>(region.GetNumberOfPixels()) >
        LargestCroppedShare * static_cast<double>(m_Region.GetNumberOfPixels()))
      return;

    m_Region = region;
    m_Image = Crop(image, region);
    m_Mask = Crop(mask, region);
    m_Cropped = true;
  }
} // namespace vexo
