/*
 * Holds an image as a layout, a time geometry and one contiguous shared buffer. The layout comes
 * first: setting it drops the old buffer, and memory is allocated when AcquireBuffer() first needs
 * it. Channels follow one another in the buffer, each made of its time steps, each of these one
 * volume. Data items are windows into the buffer that share its ownership, so their memory
 * outlives a replaced buffer. The buffer's write time and its count of open writers let readers
 * tell whether voxels may have changed.
 */
#include "vexocoreimage.h"

#include "vexoexception.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexo
{
  namespace
  {
    // operator new and operator delete must be given the same alignment, so both take it from
    // here.
    constexpr std::align_val_t BufferAlignment{64};

    std::uint64_t CheckedProduct(std::uint64_t a, std::uint64_t b)
    {
      // Tests by division, because the product itself would wrap around unnoticed. A b of 0 skips
      // the division and gives 0.
      if (b != 0 && a > UINT64_MAX / b)
        vexoThrow() << "image size overflows 64 bits";
      return a * b;
    }
  } // namespace

  ImageBuffer::ImageBuffer(void *data, std::uint64_t bytes, Ownership ownership, Deleter deleter)
    : m_Data(data), m_Bytes(bytes), m_Ownership(ownership), m_Deleter(std::move(deleter))
  {
    // Creation counts as a write, so a new buffer is newer than every time taken before it.
    this->MarkWritten();
  }

  void ImageBuffer::MarkWritten()
  {
    // ITK's global clock is atomic, so concurrent writers each get a time of their own.
    itk::TimeStamp stamp;
    stamp.Modified();
    m_WriteTime.store(stamp.GetMTime());
  }

  // Several writers can be open at once, hence a count and not a flag. Each call needs exactly one
  // CloseWriter(), or the voxel time stays unreliable.
  void ImageBuffer::OpenWriter()
  {
    ++m_OpenWriters;
    this->MarkWritten();
  }

  void ImageBuffer::CloseWriter()
  {
    // The time moves before the count drops, so a reader that sees no writer sees the new time.
    this->MarkWritten();
    --m_OpenWriters;
  }

  // A referenced buffer comes with an empty deleter, so its memory is left to whoever provided it.
  ImageBuffer::~ImageBuffer()
  {
    if (m_Deleter && m_Data != nullptr)
      m_Deleter(m_Data);
  }

  std::shared_ptr<ImageBuffer> ImageBuffer::Allocate(std::uint64_t bytes, bool initialise)
  {
    // Where size_t has 32 bits, the casts below would silently cut the size and allocate too
    // little.
    if (bytes > std::uint64_t(SIZE_MAX))
      throw std::bad_alloc();
    // Zero bytes are raised to one; m_Bytes still records the size that was asked for.
    void *data = ::operator new(static_cast<std::size_t>(std::max<std::uint64_t>(bytes, 1)), BufferAlignment);
    if (initialise)
      std::memset(data, 0, static_cast<std::size_t>(bytes));
    return std::shared_ptr<ImageBuffer>(
      new ImageBuffer(data, bytes, Ownership::Own, [](void *p) { ::operator delete(p, BufferAlignment); }));
  }

  std::shared_ptr<ImageBuffer> ImageBuffer::Adopt(void *data, std::uint64_t bytes, Deleter deleter)
  {
    return std::shared_ptr<ImageBuffer>(new ImageBuffer(data, bytes, Ownership::Adopted, std::move(deleter)));
  }

  std::shared_ptr<ImageBuffer> ImageBuffer::Reference(void *data, std::uint64_t bytes)
  {
    return std::shared_ptr<ImageBuffer>(new ImageBuffer(data, bytes, Ownership::Referenced, Deleter()));
  }

  ImageDataItem::Pointer ImageDataItem::New(const PixelType &type,
                                            unsigned int dimension,
                                            const std::vector<unsigned int> &dimensions,
                                            std::shared_ptr<ImageBuffer> buffer,
                                            std::uint64_t byteOffset,
                                            std::uint64_t byteSize)
  {
    Pointer item = new ImageDataItem;
    // A new ITK object starts with a reference count of one and the smart pointer adds another.
    // Dropping the first leaves the pointer as sole owner; without this the item would leak.
    item->UnRegister();
    item->m_PixelType = type;
    item->m_Dimension = dimension;
    item->m_Dimensions = dimensions;
    item->m_Buffer = std::move(buffer);
    item->m_ByteOffset = byteOffset;
    item->m_ByteSize = byteSize;
    return item;
  }

  void *ImageDataItem::GetData() const
  {
    // The offset is added only to a real address, so an image without memory gives null and not a
    // small invalid pointer that passes null checks.
    if (!m_Buffer || m_Buffer->GetData() == nullptr)
      return nullptr;
    return static_cast<char *>(m_Buffer->GetData()) + m_ByteOffset;
  }

  // Four entries exist from the start, so axes 0 to 3 can be read before a layout is set.
  Image::Image() : m_Dimensions(4, 0) {}

  Image::~Image() = default;

  // Checks the arguments before it changes anything, then resets buffer, region and geometry
  // together. A geometry of the caller's own must therefore be set after this call, because the
  // layout brings back the default one.
  void Image::InitializeLayout(const PixelType &type, unsigned int dimension, const unsigned int *dimensions, unsigned int channels)
  {
    if (dimension == 0 || dimensions == nullptr)
      vexoThrow() << "Image::InitializeLayout: an image needs at least one dimension";
    if (channels == 0)
      vexoThrow() << "Image::InitializeLayout: an image needs at least one channel";
    m_PixelType = type;
    m_Dimension = dimension;
    m_Channels = channels;
    // At least four entries are kept, padded with 1, so a 256 x 128 image is stored as 256, 128,
    // 1, 1. The region below reads the entries 0 to 3 without a check and depends on this.
    m_Dimensions.assign(std::max(dimension, 4u), 1u);
    std::copy(dimensions, dimensions + dimension, m_Dimensions.begin());
    this->ReleaseBuffer();
    RegionType::SizeType regionSize = {{m_Dimensions[0], m_Dimensions[1], m_Dimensions[2], m_Dimensions[3], m_Channels}};
    this->SetLargestPossibleRegion(RegionType(regionSize));
    this->InitializeGeometryFromLayout();
    this->Modified();
  }

  // The in-plane size is the extent of the bounds rounded to the nearest integer, so 0..255.9
  // gives 256. The third axis of the bounds is ignored in favour of slices. The image becomes
  // four-dimensional only with more than one time step.
  void Image::Initialize(const PixelType &type, const BaseGeometry &geometry, unsigned int slices, unsigned int timeSteps, unsigned int channels)
  {
    const auto &bounds = geometry.GetBounds();
    const unsigned int dimensions[4] = {static_cast<unsigned int>(bounds[1] - bounds[0] + 0.5),
                                        static_cast<unsigned int>(bounds[3] - bounds[2] + 0.5),
                                        slices,
                                        timeSteps};
    this->InitializeLayout(type, timeSteps > 1 ? 4 : 3, dimensions, channels);
    // This geometry belongs to the default time geometry made by InitializeLayout. It serves as
    // the template for the new time steps, so it must be cloned before SetTimeGeometry replaces
    // its owner.
    SlicedGeometry3D *sliced = this->GetSlicedGeometry(0);
    sliced->InitializeUniformSlices(&geometry, slices);
    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->Initialize(sliced, timeSteps);
    this->SetTimeGeometry(timeGeometry);
  }

  void Image::Initialize(const PixelType &type, const TimeGeometry &timeGeometry, unsigned int channels, int tDim, unsigned int dimension)
  {
    const BaseGeometry *first = timeGeometry.GetGeometryForTimeStep(0);
    if (first == nullptr)
      vexoThrow() << "Image::Initialize: the time geometry has no time step";
    const auto extent = [first](unsigned int axis) { return static_cast<unsigned int>(first->GetExtent(axis) + 0.5); };
    // A positive tDim overrides the number of time steps in the time geometry.
    const unsigned int timeSteps = tDim > 0 ? static_cast<unsigned int>(tDim) : static_cast<unsigned int>(timeGeometry.CountTimeSteps());
    const unsigned int dimensions[4] = {extent(0), extent(1), extent(2), timeSteps};
    // Several time steps need four dimensions, several slices three, anything else two. The
    // argument can raise this up to 4 but not lower it: one slice and one step with dimension 3
    // give max(2, 3) = 3.
    const unsigned int needed = timeSteps > 1 ? 4 : (dimensions[2] > 1 ? 3 : 2);
    this->InitializeLayout(type, std::min(std::max(needed, dimension), 4u), dimensions, channels);
    TimeGeometry::Pointer copy = timeGeometry.CloneTimeGeometry();
    // The clone fits only if tDim did not change the number of steps. Otherwise the geometry of
    // the first step is repeated for each step.
    if (copy->CountTimeSteps() != timeSteps)
    {
      auto proportional = ProportionalTimeGeometry::New();
      proportional->Initialize(first, timeSteps);
      copy = proportional.GetPointer();
    }
    this->SetTimeGeometry(copy);
  }

  void Image::Initialize() {}

  // Gives the image an identity transform, so spacing is 1 and origin is 0. A layout of 256 x 128
  // x 40 gets the bounds 0..256, 0..128 and 0..40, and axes the image does not have count as 1.
  void Image::InitializeGeometryFromLayout()
  {
    auto sliceGeometry = BaseGeometry::New();
    sliceGeometry->SetExtentInIndexUnits({m_Dimensions[0], m_Dimension > 1 ? m_Dimensions[1] : 1, 1});
    auto sliced = SlicedGeometry3D::New();
    sliced->InitializeUniformSlices(sliceGeometry, m_Dimension > 2 ? m_Dimensions[2] : 1);
    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->Initialize(sliced, m_Dimension > 3 ? m_Dimensions[3] : 1);
    this->SetTimeGeometry(timeGeometry);
  }

  // An axis outside the stored list counts as size 1, so it is neutral in a product of sizes.
  // Before a layout is set, axes 0 to 3 give 0.
  unsigned int Image::GetDimension(int axis) const
  {
    if (axis < 0 || static_cast<std::size_t>(axis) >= m_Dimensions.size())
      return 1;
    return m_Dimensions[axis];
  }

  // All channels share one pixel type, so the argument is only checked, not used to choose.
  PixelType Image::GetPixelType(int channel) const
  {
    if (channel < 0 || (m_Channels > 0 && static_cast<unsigned int>(channel) >= m_Channels))
      vexoThrow() << "Image::GetPixelType: no channel " << channel;
    return m_PixelType;
  }

  // Covers three axes at most; the byte sizes below multiply the rest on. An image of 256 x 256 x
  // 40 with 10 time steps has 2,621,440 voxels per volume. At 2 bytes per pixel, that is 5,242,880
  // bytes per volume and 52,428,800 per channel. Each step throws on overflow, so a wrapped size
  // never reaches the allocation.
  std::uint64_t Image::GetNumberOfVoxelsPerVolume() const
  {
    if (m_Dimension == 0)
      return 0;
    std::uint64_t count = 1;
    for (unsigned int i = 0; i < std::min(m_Dimension, 3u); ++i)
      count = CheckedProduct(count, m_Dimensions[i]);
    return count;
  }

  std::uint64_t Image::GetVolumeByteSize() const { return CheckedProduct(this->GetNumberOfVoxelsPerVolume(), m_PixelType.GetSize()); }

  std::uint64_t Image::GetChannelByteSize() const
  {
    return CheckedProduct(this->GetVolumeByteSize(), m_Dimension > 3 ? m_Dimensions[3] : 1);
  }

  std::uint64_t Image::GetByteSize() const { return CheckedProduct(this->GetChannelByteSize(), m_Channels); }

  // Allocates on first use, under the lock, so threads that ask at the same time get the same
  // buffer. zeroFill matters only to the call that allocates. An image of zero bytes gives null,
  // which callers must expect.
  std::shared_ptr<ImageBuffer> Image::AcquireBuffer(bool zeroFill) const
  {
    std::lock_guard<std::mutex> lock(m_BufferMutex);
    if (!m_Buffer)
    {
      // This runs with the mutex held, so the size methods must not lock it themselves; std::mutex
      // is not recursive.
      const std::uint64_t bytes = this->GetByteSize();
      if (bytes == 0)
        return nullptr;
      m_Buffer = ImageBuffer::Allocate(bytes, zeroFill);
    }
    return m_Buffer;
  }

  void Image::ReleaseBuffer()
  {
    std::lock_guard<std::mutex> lock(m_BufferMutex);
    m_Buffer.reset();
  }

  // A buffer larger than the image is accepted; a smaller one is refused, since reads would run
  // past its end. Null drops the memory, and the next AcquireBuffer() allocates anew.
  void Image::SetBuffer(std::shared_ptr<ImageBuffer> buffer)
  {
    if (!this->IsInitialized())
      vexoThrow() << "Image::SetBuffer: the image is not initialised";
    if (buffer && buffer->GetByteSize() < this->GetByteSize())
      vexoThrow() << "Image::SetBuffer: buffer of " << buffer->GetByteSize() << " bytes is smaller than the image's "
                  << this->GetByteSize() << " bytes";
    {
      std::lock_guard<std::mutex> lock(m_BufferMutex);
      m_Buffer = std::move(buffer);
    }
    // Called after the lock is released, because observers of the change may read the image and
    // would wait for the mutex forever.
    this->Modified();
  }

  void Image::CopyVolumeFromBuffer(const void *data, int t, int n)
  {
    if (!this->IsInitialized())
      vexoThrow() << "Image::CopyVolumeFromBuffer: the image is not initialised";
    if (data == nullptr)
      vexoThrow() << "Image::CopyVolumeFromBuffer: no data";
    const std::uint64_t timeSteps = m_Dimension > 3 ? m_Dimensions[3] : 1;
    if (t < 0 || std::uint64_t(t) >= timeSteps || n < 0 || unsigned(n) >= m_Channels)
      vexoThrow() << "Image::CopyVolumeFromBuffer: no volume " << t << " in channel " << n;
    const std::uint64_t volumeBytes = this->GetVolumeByteSize();
    // With no bytes AcquireBuffer() returns null, which the code below would dereference.
    if (volumeBytes == 0)
      return;
    // An image that is one volume is overwritten whole, so it needs no zero fill first.
    const std::shared_ptr<ImageBuffer> buffer = this->AcquireBuffer(this->GetByteSize() != volumeBytes);
    // Skips whole channels, then whole volumes: with 1000 bytes per channel and 100 per volume, t
    // = 3 and n = 2 give 2 * 1000 + 3 * 100 = 2300. Both were checked to be non-negative, so they
    // convert to 64 bits unchanged.
    const std::uint64_t offset = n * this->GetChannelByteSize() + t * volumeBytes;
    std::memcpy(static_cast<char *>(buffer->GetData()) + offset, data, static_cast<std::size_t>(volumeBytes));
    // The buffer is stamped besides the image because another image may hold the same buffer
    // through SetBuffer().
    buffer->MarkWritten();
    this->Modified();
  }

  // Takes the later of two times, since a write accessor stamps only the buffer while a change of
  // layout stamps only the image. The local pointer keeps the buffer alive once the lock is gone.
  itk::ModifiedTimeType Image::GetVoxelTime() const
  {
    std::shared_ptr<ImageBuffer> buffer;
    {
      std::lock_guard<std::mutex> lock(m_BufferMutex);
      buffer = m_Buffer;
    }
    const itk::ModifiedTimeType imageTime = this->GetMTime();
    return buffer ? std::max(imageTime, buffer->GetWriteTime()) : imageTime;
  }

  bool Image::IsVoxelTimeReliable() const
  {
    std::shared_ptr<ImageBuffer> buffer;
    {
      std::lock_guard<std::mutex> lock(m_BufferMutex);
      buffer = m_Buffer;
    }
    // No memory yet: the voxels are the zeros that the first access allocates.
    if (!buffer)
      return true;
    // Adopted or referenced memory can be written from outside without a stamp, and an open writer
    // can change voxels after the time was read. Only owned memory without writers rules out both.
    return buffer->GetOwnership() == ImageBuffer::Ownership::Own && buffer->GetOpenWriters() == 0;
  }

  // data must hold at least GetByteSize() bytes; its real size cannot be checked here. With
  // ReferenceMemory it must also outlive each use of the buffer, because nothing is copied.
  void Image::ImportBuffer(void *data, ImportMemoryManagementType mode)
  {
    if (!this->IsInitialized())
      vexoThrow() << "Image::ImportBuffer: the image is not initialised";
    if (data == nullptr)
      vexoThrow() << "Image::ImportBuffer: no data";
    switch (mode)
    {
      case CopyMemory:
      {
        auto buffer = ImageBuffer::Allocate(this->GetByteSize(), false);
        std::memcpy(buffer->GetData(), data, static_cast<std::size_t>(this->GetByteSize()));
        this->SetBuffer(buffer);
        break;
      }
      case ReferenceMemory:
        this->SetBuffer(ImageBuffer::Reference(data, this->GetByteSize()));
        break;
      default:
        vexoThrow() << "Image::ImportBuffer: taking memory over needs its element type (AdoptBuffer)";
    }
  }

  ImageDataItem::Pointer Image::GetChannelData(int n) const
  {
    if (n < 0 || unsigned(n) >= m_Channels)
      vexoThrow() << "Image::GetChannelData: no channel " << n;
    // Takes only the real dimensions, so the padding with 1 does not show up in the item.
    std::vector<unsigned int> dims(m_Dimensions.begin(), m_Dimensions.begin() + m_Dimension);
    return ImageDataItem::New(m_PixelType, m_Dimension, dims, this->AcquireBuffer(), n * this->GetChannelByteSize(), this->GetChannelByteSize());
  }

  ImageDataItem::Pointer Image::GetVolumeData(int t, int n) const
  {
    const std::uint64_t timeSteps = m_Dimension > 3 ? m_Dimensions[3] : 1;
    if (t < 0 || std::uint64_t(t) >= timeSteps || n < 0 || unsigned(n) >= m_Channels)
      vexoThrow() << "Image::GetVolumeData: no volume " << t << " in channel " << n;
    const unsigned int dimension = std::min(m_Dimension, 3u);
    std::vector<unsigned int> dims(m_Dimensions.begin(), m_Dimensions.begin() + dimension);
    return ImageDataItem::New(m_PixelType,
                              dimension,
                              dims,
                              this->AcquireBuffer(),
                              n * this->GetChannelByteSize() + t * this->GetVolumeByteSize(),
                              this->GetVolumeByteSize());
  }

  // The order matters: InitializeLayout resets the geometry, so the cloned one is set after it.
  // The voxels are copied, not shared, and an image that has no memory yet is cloned without
  // allocating any.
  itk::LightObject::Pointer Image::InternalClone() const
  {
    Pointer copy = Image::New();
    if (!this->IsInitialized())
      return copy.GetPointer();
    copy->InitializeLayout(m_PixelType, m_Dimension, m_Dimensions.data(), m_Channels);
    copy->SetTimeGeometry(this->GetTimeGeometry()->CloneTimeGeometry());
    std::shared_ptr<ImageBuffer> buffer;
    {
      std::lock_guard<std::mutex> lock(m_BufferMutex);
      buffer = m_Buffer;
    }
    if (buffer)
      copy->ImportBuffer(buffer->GetData(), CopyMemory);
    return copy.GetPointer();
  }

  void Image::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "PixelType: " << m_PixelType.GetPixelTypeAsString() << "\n";
    os << indent << "Dimension: " << m_Dimension << " (";
    for (unsigned int i = 0; i < m_Dimension; ++i)
      os << (i ? " " : "") << m_Dimensions[i];
    os << ")\n" << indent << "Channels: " << m_Channels << "\n";
  }
} // namespace vexo
