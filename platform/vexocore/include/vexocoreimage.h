#ifndef VEXOCOREIMAGE_H
#define VEXOCOREIMAGE_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "VexoCoreExport.h"
#include "vexobasedata.h"
#include "vexopixeltype.h"

class vtkImageData;
template <class T>
class vtkSmartPointer;

namespace vexo
{
  class ImageAccessorBase;

  /** A block of voxel memory and the way it is given back: an own allocation, a buffer adopted from
   *  another owner (released with that owner's typed deleter) or a reference that is never released. */
  class VEXOCORE_EXPORT ImageBuffer
  {
  public:
    enum class Ownership { Own, Adopted, Referenced };
    using Deleter = std::function<void(void *)>;

    /** Own memory of `bytes` bytes, zero-filled unless `initialise` is false. */
    static std::shared_ptr<ImageBuffer> Allocate(std::uint64_t bytes, bool initialise = true);
    static std::shared_ptr<ImageBuffer> Adopt(void *data, std::uint64_t bytes, Deleter deleter);
    static std::shared_ptr<ImageBuffer> Reference(void *data, std::uint64_t bytes);

    ~ImageBuffer();
    ImageBuffer(const ImageBuffer &) = delete;
    ImageBuffer &operator=(const ImageBuffer &) = delete;

    void *GetData() const { return m_Data; }
    std::uint64_t GetByteSize() const { return m_Bytes; }
    Ownership GetOwnership() const { return m_Ownership; }

    /** ITK's global time of the last write into this memory that the buffer saw: its creation,
     *  the opening or closing of a write accessor, a copied volume. */
    itk::ModifiedTimeType GetWriteTime() const { return m_WriteTime.load(); }
    /** Write accessors open on this memory, from any image that shares it. */
    int GetOpenWriters() const { return m_OpenWriters.load(); }
    /** Called by whoever writes: the accessors and the image's own copies. */
    void MarkWritten();
    void OpenWriter();
    void CloseWriter();

  private:
    ImageBuffer(void *data, std::uint64_t bytes, Ownership ownership, Deleter deleter);
    void *m_Data;
    std::uint64_t m_Bytes;
    Ownership m_Ownership;
    Deleter m_Deleter;
    std::atomic<itk::ModifiedTimeType> m_WriteTime{0};
    std::atomic<int> m_OpenWriters{0};
  };

  /** A part of an image's memory: one channel or one volume (time step) of a channel. */
  class VEXOCORE_EXPORT ImageDataItem : public itk::LightObject
  {
  public:
    using Self = ImageDataItem;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(ImageDataItem, itk::LightObject);

    static Pointer New(const PixelType &type,
                       unsigned int dimension,
                       const std::vector<unsigned int> &dimensions,
                       std::shared_ptr<ImageBuffer> buffer,
                       std::uint64_t byteOffset,
                       std::uint64_t byteSize);

    int GetDimension() const { return static_cast<int>(m_Dimension); }
    unsigned int GetDimension(unsigned int axis) const { return axis < m_Dimensions.size() ? m_Dimensions[axis] : 1; }
    const PixelType &GetPixelType() const { return m_PixelType; }
    void *GetData() const;
    std::uint64_t GetSize() const { return m_ByteSize; }
    const std::shared_ptr<ImageBuffer> &GetBuffer() const { return m_Buffer; }

  protected:
    ImageDataItem() = default;

  private:
    PixelType m_PixelType;
    unsigned int m_Dimension = 0;
    std::vector<unsigned int> m_Dimensions;
    std::shared_ptr<ImageBuffer> m_Buffer;
    std::uint64_t m_ByteOffset = 0;
    std::uint64_t m_ByteSize = 0;
  };

  /** The toolkit image: pixel type, 1 to 4 dimensions (the fourth is time), channels, a geometry per
   *  time step and its voxels in one reference-counted buffer, channel after channel, first axis
   *  fastest. Memory is allocated (zero-filled) on first access unless a buffer is copied or
   *  imported first. Re-initialising keeps the object: every holder of the handle sees the new
   *  content, while typed views made earlier keep the buffer they point into. */
  class VEXOCORE_EXPORT Image : public SlicedData
  {
  public:
    using Self = Image;
    using Superclass = SlicedData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(Image, SlicedData);

    enum ImportMemoryManagementType { CopyMemory = 0, ManageMemory = 1, ReferenceMemory = 2, DontManageMemory = ReferenceMemory };

    /** Pixel type, number of dimensions, the first `dimension` axis sizes (further entries up to four
     *  are 1) and number of channels; identity geometry with spacing 1 and origin 0; no memory yet. */
    virtual void InitializeLayout(const PixelType &type, unsigned int dimension, const unsigned int *dimensions, unsigned int channels = 1);
    /** Pixel type and grid of a 3-D geometry with `slices` slices and `timeSteps` time steps. */
    virtual void Initialize(const PixelType &type, const BaseGeometry &geometry, unsigned int slices, unsigned int timeSteps = 1, unsigned int channels = 1);
    /** Pixel type and grid of a time geometry, of which the image keeps a copy: the sizes are the
     *  extents of its first time step, the time steps its count (or `tDim` when positive). The
     *  dimension is the smallest that holds those sizes (2 for one slice), but at least `dimension`:
     *  the geometry of a 3-D image of one slice looks like that of a 2-D image. */
    virtual void Initialize(const PixelType &type, const TimeGeometry &timeGeometry, unsigned int channels = 1, int tDim = -1, unsigned int dimension = 0);
    /** Keeps everything that was set: it exists for the data-object protocol. */
    void Initialize() override;

    /** Fills this image from an ITK image: pixel type, sizes and checked geometry; no voxels. */
    template <typename ItkImageType>
    void InitializeByItk(const ItkImageType *itkImage, int channels = 1, int tDim = -1, int sDim = -1);

    unsigned int GetDimension() const { return m_Dimension; }
    unsigned int GetDimension(int axis) const;
    const unsigned int *GetDimensions() const { return m_Dimensions.data(); }
    PixelType GetPixelType(int channel = 0) const;
    unsigned int GetNumberOfChannels() const { return m_Channels; }
    bool IsInitialized() const override { return m_Dimension > 0 && BaseData::IsInitialized(); }

    std::uint64_t GetNumberOfVoxelsPerVolume() const;
    std::uint64_t GetVolumeByteSize() const;
    std::uint64_t GetChannelByteSize() const;
    std::uint64_t GetByteSize() const;

    /** Copies one volume (time step t of channel n) from `data` into the image's own memory. */
    virtual void CopyVolumeFromBuffer(const void *data, int t = 0, int n = 0);
    /** Copies (CopyMemory) or references (ReferenceMemory: never freed here, the caller keeps it valid)
     *  the whole voxel memory; ManageMemory needs the typed AdoptBuffer. */
    void ImportBuffer(void *data, ImportMemoryManagementType mode = CopyMemory);
    /** Takes over memory made with `new T[n]`; it is released with delete[] of T. */
    template <class T>
    void AdoptBuffer(T *data)
    {
      this->SetBuffer(ImageBuffer::Adopt(data, this->GetByteSize(), [](void *p) { delete[] static_cast<T *>(p); }));
    }
    void SetBuffer(std::shared_ptr<ImageBuffer> buffer);

    /** Channel n, or volume t of channel n; allocates the memory when there is none yet. */
    ImageDataItem::Pointer GetChannelData(int n = 0) const;
    ImageDataItem::Pointer GetVolumeData(int t = 0, int n = 0) const;
    /** A VTK copy of volume t of channel n: its sizes (one slice for a 2-D image), the spacing and
     *  origin of the geometry at time step t without its direction, and its voxels as scalars of the
     *  matching VTK type and component count. Throws vexo::Exception for a volume or channel that
     *  does not exist or a component type without a VTK counterpart. */
    vtkSmartPointer<vtkImageData> GetVtkImageData(int t = 0, int n = 0) const;


    /** Accessors currently open on this image (bookkeeping only; they never block). */
    int GetReadAccessCount() const { return m_ReadAccessCount.load(); }
    int GetWriteAccessCount() const { return m_WriteAccessCount.load(); }

    /** A time that changes whenever the voxels may have changed: every Modified() (a new layout, a
     *  new or imported buffer, a copied volume) and the opening and closing of every write accessor
     *  on the image's memory, also through another image that shares it. Times come from ITK's
     *  global clock, so no two images and no two states of one image share one. Values derived
     *  from the voxels may be kept under this time while IsVoxelTimeReliable() holds. */
    itk::ModifiedTimeType GetVoxelTime() const;
    /** False while the voxels can change without GetVoxelTime() seeing it: a write accessor is open
     *  on the memory, or the memory belongs to someone else who may write it directly (a buffer
     *  imported by reference or adopted from another owner). Writes must go through a write
     *  accessor (an ITK view with write access holds one). */
    bool IsVoxelTimeReliable() const;

  protected:
    Image();
    ~Image() override;
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;
    /** Clone() makes a deep copy with its own memory through this. */
    itk::LightObject::Pointer InternalClone() const override;

    /** The buffer, allocated (zero-filled unless `zeroFill` is false) when there is none; null for an
     *  image of zero voxels. */
    std::shared_ptr<ImageBuffer> AcquireBuffer(bool zeroFill = true) const;
    void ReleaseBuffer();

    unsigned int m_Dimension = 0;
    std::vector<unsigned int> m_Dimensions;
    PixelType m_PixelType;
    unsigned int m_Channels = 0;

  private:
    friend class ImageAccessorBase;
    void InitializeGeometryFromLayout();

    mutable std::mutex m_BufferMutex;
    mutable std::shared_ptr<ImageBuffer> m_Buffer;
    mutable std::atomic<int> m_ReadAccessCount{0};
    mutable std::atomic<int> m_WriteAccessCount{0};
  };
} // namespace vexo

#endif
