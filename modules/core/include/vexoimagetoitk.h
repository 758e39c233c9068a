#ifndef VEXOIMAGETOITK_H
#define VEXOIMAGETOITK_H

#include <itkImage.h>
#include <itkImageSource.h>

#include "itkimportvexoimagecontainer.h"
#include "vexocoreimage.h"

namespace vexo
{
  /** Source file and lines that the adapter's errors and warning name. */
  constexpr const char *ImageToItkSourceFile = "modules/core/include/vexoimagetoitk";
  constexpr unsigned int ImageToItkNullImageLine = 274;
  constexpr unsigned int ImageToItkDimensionLine = 279;
  constexpr unsigned int ImageToItkPixelTypeLine = 284;
  constexpr unsigned int ImageToItkNoDataLine = 130;

  /** Views a toolkit image as a typed ITK image. By default the output shares the toolkit image's
   *  voxels through an ImportVexoImageContainer holding a read or write accessor; with CopyMemory
   *  the output gets its own copy. It reports the class name of its ITK base, "ImageSource". */
  template <class TOutputImage>
  class ImageToItk : public itk::ImageSource<TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(ImageToItk);

    using Self = ImageToItk;
    using Superclass = itk::ImageSource<TOutputImage>;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using OutputImageType = TOutputImage;
    using PixelType = typename TOutputImage::PixelType;
    using InternalPixelType = typename TOutputImage::InternalPixelType;
    static constexpr unsigned int ImageDimension = TOutputImage::ImageDimension;
    using ContainerType = itk::ImportVexoImageContainer<itk::SizeValueType, InternalPixelType>;

    /** Made directly, without the object factory. */
    static Pointer New();
    itk::LightObject::Pointer CreateAnother() const override;

    /** Read-only input: the view holds read access. Throws itk::ExceptionObject for a null image or
     *  one of the wrong dimension or pixel type, leaving the adapter unchanged. */
    virtual void SetInput(const vexo::Image *image);
    /** Writable input: the view holds write access. */
    virtual void SetInput(vexo::Image *image);

    virtual int GetChannel() const { return m_Channel; }
    virtual void SetChannel(int channel);
    virtual void SetCopyMemory(bool copy);
    virtual bool GetCopyMemory() const { return m_CopyMemory; }
    virtual void CopyMemoryOn() { this->SetCopyMemory(true); }
    virtual void CopyMemoryOff() { this->SetCopyMemory(false); }
    virtual void SetAccessorOptions(int options);
    virtual int GetAccessorOptions() const { return m_AccessorOptions; }

    void UpdateOutputInformation() override;

  protected:
    ImageToItk() = default;
    ~ImageToItk() override = default;

    void GenerateOutputInformation() override;
    void GenerateData() override;

    const vexo::Image *GetImageInput() const;
    void ValidateInputImage(const vexo::Image *image) const;

  private:
    [[noreturn]] void ThrowInputError(unsigned int line, const std::string &text) const;

    bool m_CopyMemory = false;
    int m_Channel = 0;
    int m_AccessorOptions = 0;
    bool m_ConstInput = true;
    itk::TimeStamp m_OutputInformationTime;
  };

  /** Runs one adapter on `image` and returns its output, which shares the image's voxels and keeps the
   *  image under write access for as long as it (or its pixel container) lives. */
  template <typename TOutputImage>
  typename TOutputImage::Pointer ToItkImage(vexo::Image *image);
  /** The same under read access. */
  template <typename TOutputImage>
  typename TOutputImage::Pointer ToItkImage(const vexo::Image *image);
} // namespace vexo

#include "vexoimagetoitk.hxx"

#endif
