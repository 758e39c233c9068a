#ifndef VEXOITKIMAGEIMPORT_H
#define VEXOITKIMAGEIMPORT_H

#include <itkImage.h>
#include <itkImageToImageFilterDetail.h>

#include <memory>
#include <string>
#include <vector>

#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexogeometry.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagesource.h"

namespace vexo
{
  /** Turns an ITK image (input 0) into a toolkit image (output 0) that shares its voxels: after an
   *  update the output's memory is the ITK image's buffer, nothing is copied. The output holds a
   *  reference to the ITK image's pixel container, so the memory lives as long as either does;
   *  writes through one are seen through the other. Detaching output 0 (SetNthOutput(0, null))
   *  gives the output a copy of its own. An update without an input fails in ITK's check of the
   *  required inputs. */
  template <class TInputImage>
  class ITKImageImport : public ImageSource
  {
  public:
    using Self = ITKImageImport;
    using Superclass = ImageSource;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using InputImageType = TInputImage;
    using InputImagePointer = typename InputImageType::Pointer;
    using InputImageConstPointer = typename InputImageType::ConstPointer;
    using InputImageRegionType = typename InputImageType::RegionType;

    static constexpr unsigned int InputImageDimension = InputImageType::ImageDimension;
    static constexpr unsigned int RegionDimension = SlicedData::RegionDimension;

    /** Made directly, without the object factory. */
    static Pointer New()
    {
      Pointer importer = new Self;
      importer->UnRegister();
      return importer;
    }
    itk::LightObject::Pointer CreateAnother() const override { return Self::New().GetPointer(); }

    static const char *GetStaticNameOfClass() { return "ITKImageImport"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    /** "ITKImageImport", "ImageSource", "BaseDataSource", then the type names of the ITK bases. */
    std::vector<std::string> GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

    void SetInput(const InputImageType *image) { this->SetNthInput(0, const_cast<InputImageType *>(image)); }
    InputImageType *GetInput() { return static_cast<InputImageType *>(this->itk::ProcessObject::GetInput(0)); }
    const InputImageType *GetInput() const
    {
      return static_cast<const InputImageType *>(this->itk::ProcessObject::GetInput(0));
    }

    /** A clone of `geometry` replaces the geometry the output derives from the ITK image; null
     *  drops it. Marks the importer modified in both cases, also when nothing changed. */
    void SetGeometry(const BaseGeometry *geometry)
    {
      m_Geometry = nullptr;
      if (geometry != nullptr)
      {
        itk::LightObject::Pointer clone = geometry->Clone();
        m_Geometry = static_cast<BaseGeometry *>(clone.GetPointer());
      }
      this->Modified();
    }

    /** Detaching output 0 while it still shares the input's memory gives it a copy of its own. */
    void SetNthOutput(DataObjectPointerArraySizeType index, itk::DataObject *output) override
    {
      if (output == nullptr && index == 0 && this->GetInput() != nullptr)
      {
        Image *current = this->GetOutput();
        const std::shared_ptr<ImageBuffer> shared = m_SharedBuffer.lock();
        if (current != nullptr && shared && current->IsInitialized() && current->GetChannelData(0)->GetBuffer() == shared)
          current->ImportBuffer(shared->GetData(), Image::CopyMemory);
      }
      if (index == 0)
        m_SharedBuffer.reset();
      Superclass::SetNthOutput(index, output);
    }

  protected:
    ITKImageImport() { this->SetNumberOfRequiredInputs(1); }
    ~ITKImageImport() override = default;

    void GenerateOutputInformation() override
    {
      InputImageConstPointer input = this->GetInput();
      Image::Pointer output = this->GetOutput();
      output->InitializeByItk(input.GetPointer(), 1, -1, -1);
      if (m_Geometry.IsNotNull())
        output->SetGeometry(m_Geometry);
    }

    /** The first D axes of the output's five-axis request become the input's request. */
    void GenerateInputRequestedRegion() override
    {
      Superclass::GenerateInputRequestedRegion();
      InputImagePointer input = this->GetInput();
      Image::Pointer output = this->GetOutput();
      if (input.IsNull() || output.IsNull())
        return;
      InputImageRegionType region;
      itk::ImageToImageFilterDetail::ImageRegionCopier<InputImageDimension, RegionDimension> copy;
      copy(region, output->GetRequestedRegion());
      input->SetRequestedRegion(region);
    }

    void GenerateData() override
    {
      InputImagePointer input = this->GetInput();
      Image::Pointer output = this->GetOutput();
      // The output's layout is the largest possible region: a partly buffered image is shorter.
      if (input->GetBufferedRegion() != input->GetLargestPossibleRegion())
        vexoThrow() << "ITKImageImport: the ITK image holds only part of its voxels in memory";
      using ContainerPointer = typename InputImageType::PixelContainerPointer;
      ContainerPointer container = input->GetPixelContainer();
      // The deleter keeps the container, and with it the ITK memory, alive as long as the buffer.
      auto buffer = ImageBuffer::Adopt(input->GetBufferPointer(), output->GetByteSize(), [container](void *) mutable { container = nullptr; });
      output->SetBuffer(buffer);
      m_SharedBuffer = buffer;
    }

  private:
    BaseGeometry::Pointer m_Geometry;
    /** The memory handed to the output at the last update, to tell whether the output still shares it. */
    std::weak_ptr<ImageBuffer> m_SharedBuffer;
  };

  /** The toolkit image of an ITK image, sharing its voxels (see ITKImageImport); the importer is
   *  released before the image is returned. */
  template <class TInputImage>
  Image::Pointer ImportItkImageByReference(const TInputImage *image)
  {
    typename ITKImageImport<TInputImage>::Pointer importer = ITKImageImport<TInputImage>::New();
    importer->SetInput(image);
    importer->SetGeometry(nullptr);
    importer->Update();
    Image::Pointer output = importer->GetOutput();
    return output;
  }
} // namespace vexo

#endif
