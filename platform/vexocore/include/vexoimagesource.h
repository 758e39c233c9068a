#ifndef VEXOIMAGESOURCE_H
#define VEXOIMAGESOURCE_H

#include "vexobasedata.h"
#include "vexocoreimage.h"

namespace vexo
{
  /** A process object whose primary output is a toolkit image that the pipeline makes for it. The
   *  output object stays the same across updates; GenerateData fills it in place. */
  class ImageSource : public BaseDataSource
  {
  public:
    using Self = ImageSource;
    using Superclass = BaseDataSource;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using OutputImageType = Image;
    itkTypeMacro(ImageSource, BaseDataSource);
    static const char *GetStaticNameOfClass() { return "ImageSource"; }

    Image *GetOutput() { return static_cast<Image *>(this->GetPrimaryOutput()); }
    const Image *GetOutput() const { return static_cast<const Image *>(this->GetPrimaryOutput()); }

    using Superclass::MakeOutput;
    itk::DataObject::Pointer MakeOutput(DataObjectPointerArraySizeType) override
    {
      return Image::New().GetPointer();
    }

  protected:
    ImageSource()
    {
      this->SetNumberOfRequiredOutputs(1);
      this->SetNthOutput(0, this->MakeOutput(0));
    }
    ~ImageSource() override = default;
  };

  /** An image source with one required input image (input 0). */
  class ImageToImageFilter : public ImageSource
  {
  public:
    using Self = ImageToImageFilter;
    using Superclass = ImageSource;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(ImageToImageFilter, ImageSource);
    static const char *GetStaticNameOfClass() { return "ImageToImageFilter"; }

    virtual void SetInput(const Image *input) { this->SetNthInput(0, const_cast<Image *>(input)); }
    const Image *GetInput(unsigned int index = 0) const
    {
      return static_cast<const Image *>(this->itk::ProcessObject::GetInput(index));
    }

  protected:
    ImageToImageFilter() { this->SetNumberOfRequiredInputs(1); }
    ~ImageToImageFilter() override = default;
  };
} // namespace vexo

#endif
