/*
 * Adapts a toolkit image to a typed ITK image along ITK's pipeline. SetInput validates the image
 * and records in m_ConstInput whether it arrived as const. On Update, the information pass derives
 * the output's grid from the image's geometry, then the data pass opens a read or write accessor
 * on the voxels. That accessor either moves into the output's pixel container, which shares the
 * memory, or is dropped after a copy.
 */
#ifndef VEXOIMAGETOITK_HXX
#define VEXOIMAGETOITK_HXX

#include <itkOutputWindow.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "vexoimagetoitk.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  template <class TOutputImage>
  auto ImageToItk<TOutputImage>::New() -> Pointer
  {
    // The new object starts with one reference and the smart pointer adds a second, so UnRegister
    // leaves the returned pointer as sole owner.
    Pointer adapter = new Self;
    adapter->UnRegister();
    return adapter;
  }

  template <class TOutputImage>
  itk::LightObject::Pointer ImageToItk<TOutputImage>::CreateAnother() const
  {
    itk::LightObject::Pointer another = Self::New().GetPointer();
    return another;
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::ThrowInputError(unsigned int line, const std::string &text) const
  {
    std::ostringstream message;
    message << "itk::ERROR: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this) << "): " << text;
    throw itk::ExceptionObject(ImageToItkSourceFile, line, message.str(), "unknown");
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::ValidateInputImage(const vexo::Image *image) const
  {
    if (image == nullptr)
      this->ThrowInputError(ImageToItkNullImageLine, "image is null");
    if (image->GetDimension() != ImageDimension)
    {
      std::ostringstream text;
      text << "image has dimension " << image->GetDimension() << " instead of " << ImageDimension;
      this->ThrowInputError(ImageToItkDimensionLine, text.str());
    }
    // The expected descriptor borrows the image's own component count, so the count alone cannot
    // cause a mismatch: a three-component float image is compared with three floats.
    const vexo::PixelType expected = ScalarPixelTypeOf<InternalPixelType>(image->GetPixelType(0).GetNumberOfComponents());
    if (!(image->GetPixelType(0) == expected))
      this->ThrowInputError(ImageToItkPixelTypeLine, "image has wrong pixel type ");
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::SetInput(const vexo::Image *image)
  {
    // Validation throws before anything is stored, so a rejected image leaves the earlier input
    // and m_ConstInput in place.
    this->ValidateInputImage(image);
    this->PushFrontInput(image);
    m_ConstInput = true;
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::SetInput(vexo::Image *image)
  {
    // The cast selects the const overload; without it this method would call itself endlessly. The
    // flag is cleared afterwards because that overload sets it to true.
    this->SetInput(static_cast<const vexo::Image *>(image));
    m_ConstInput = false;
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::SetChannel(int channel)
  {
    if (m_Channel != channel)
    {
      m_Channel = channel;
      this->Modified();
    }
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::SetCopyMemory(bool copy)
  {
    if (m_CopyMemory != copy)
    {
      m_CopyMemory = copy;
      this->Modified();
    }
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::SetAccessorOptions(int options)
  {
    if (m_AccessorOptions != options)
    {
      m_AccessorOptions = options;
      this->Modified();
    }
  }

  template <class TOutputImage>
  const vexo::Image *ImageToItk<TOutputImage>::GetImageInput() const
  {
    if (this->GetNumberOfIndexedInputs() == 0)
      return nullptr;
    return static_cast<const vexo::Image *>(this->itk::ProcessObject::GetInput(0));
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::UpdateOutputInformation()
  {
    const vexo::Image *input = this->GetImageInput();
    // While the image's own source is updating, its information is taken as it stands.
    if (input != nullptr && input->GetSource() != nullptr && input->GetSource()->Updating())
    {
      // Regenerates only if the image was updated after the last pass through this branch. With an
      // update time of 40, t is 41: a fresh stamp of 0 lets it run, while a later stamp of 57
      // skips it until the image's time reaches 57 or more.
      const itk::ModifiedTimeType t = input->GetUpdateMTime() + 1;
      if (t > m_OutputInformationTime.GetMTime())
      {
        this->GetOutput()->SetPipelineMTime(t);
        this->GenerateOutputInformation();
        m_OutputInformationTime.Modified();
      }
      return;
    }
    Superclass::UpdateOutputInformation();
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::GenerateOutputInformation()
  {
    const vexo::Image *input = this->GetImageInput();
    if (input == nullptr)
      itkExceptionMacro(<< "no input image set");
    TOutputImage *output = this->GetOutput();

    constexpr unsigned int D = ImageDimension;
    // The geometry describes at most three axes. Further axes, such as the fourth of a 4-D image,
    // keep the defaults set below: spacing 1, origin 0 and an identity direction.
    constexpr unsigned int k = D < 3 ? D : 3;
    const vexo::BaseGeometry *geometry = input->GetGeometry(0);
    if (geometry == nullptr)
      itkExceptionMacro(<< "input image has no geometry");
    const vexo::Vector3D inputSpacing = geometry->GetSpacing();
    const vexo::Point3D inputOrigin = geometry->GetOrigin();
    const auto &m = geometry->GetIndexToWorldTransform()->GetMatrix();

    typename TOutputImage::SizeType size;
    typename TOutputImage::IndexType start;
    typename TOutputImage::SpacingType spacing;
    typename TOutputImage::PointType origin;
    typename TOutputImage::DirectionType direction;
    direction.SetIdentity();
    spacing.Fill(1.0);
    origin.Fill(0.0);
    start.Fill(0);
    for (unsigned int i = 0; i < D; ++i)
      size[i] = input->GetDimension(static_cast<int>(i));
    for (unsigned int i = 0; i < k; ++i)
    {
      spacing[i] = inputSpacing[i];
      origin[i] = inputOrigin[i];
    }
    // A 2-D view keeps its in-plane rotation only when the third axis is untouched by it.
    const bool directionApplies =
      D != 2 || (m[0][2] == 0.0 && m[1][2] == 0.0 && m[2][0] == 0.0 && m[2][1] == 0.0 && (m[2][2] == 1.0 || m[2][2] == -1.0));
    // Dividing each matrix column by its axis spacing takes the scale out: a column (0, 0.5, 0)
    // with spacing 0.5 becomes the unit direction (0, 1, 0). If the test fails, the identity
    // stays.
    if (directionApplies)
      for (unsigned int r = 0; r < k; ++r)
        for (unsigned int c = 0; c < k; ++c)
          direction[r][c] = m[r][c] / spacing[c];

    typename TOutputImage::RegionType region(start, size);
    output->SetRegions(region);
    output->SetOrigin(origin);
    output->SetSpacing(spacing);
    output->SetDirection(direction);
  }

  template <class TOutputImage>
  void ImageToItk<TOutputImage>::GenerateData()
  {
    const vexo::Image *input = this->GetImageInput();
    if (input == nullptr)
      itkExceptionMacro(<< "no input image set");
    TOutputImage *output = this->GetOutput();

    itk::SizeValueType n = 1;
    for (unsigned int i = 0; i < ImageDimension; ++i)
      n *= input->GetDimension(static_cast<int>(i));
    const vexo::PixelType type = input->GetPixelType(0);
    // n counts buffer elements, not pixels: a 4x3 vector image with three components gives 36.
    // Both the copy size and the container length depend on it.
    if (type.GetPixelType() == itk::IOPixelEnum::VECTOR)
      n *= type.GetNumberOfComponents();

    vexo::Image::ConstPointer constInput(input);
    // Owning the accessor here ends the image access on every early exit, including an exception;
    // only the sharing path at the end gives it away.
    std::unique_ptr<vexo::ImageAccessorBase> accessor;
    const void *data = nullptr;
    if (m_ConstInput)
    {
      auto *read = new vexo::ImageReadAccessor(constInput, nullptr, m_AccessorOptions);
      accessor.reset(read);
      data = read->GetData();
    }
    else
    {
      // The const_cast undoes only the const added by SetInput: m_ConstInput is false only if the
      // caller passed a writable image.
      vexo::Image::Pointer writable(const_cast<vexo::Image *>(input));
      auto *write = new vexo::ImageWriteAccessor(writable, nullptr, m_AccessorOptions);
      accessor.reset(write);
      data = write->GetData();
    }

    // Missing voxels are not an error: the output keeps its grid but gets an empty buffered
    // region, and the warning depends on ITK's global switch.
    if (data == nullptr)
    {
      if (itk::Object::GetGlobalWarningDisplay())
      {
        std::ostringstream warning;
        warning << "WARNING: In " << ImageToItkSourceFile << ", line " << ImageToItkNoDataLine << "\n"
                << this->GetNameOfClass() << " (" << static_cast<const void *>(this) << "): "
                << "no image data to import in ITK image"
                << "\n\n";
        itk::OutputWindowDisplayWarningText(warning.str().c_str());
      }
      output->SetBufferedRegion(typename TOutputImage::RegionType());
      return;
    }

    // ITK's pipeline resets the buffered region before the data pass.
    output->SetBufferedRegion(output->GetLargestPossibleRegion());
    if (m_CopyMemory)
    {
      // Allocate sizes the memory from the buffered region, so that must be set first. Passing
      // false skips the initialization, as the copy fills the buffer anyway.
      output->Allocate(false);
      std::memcpy(output->GetBufferPointer(), data, static_cast<std::size_t>(n) * sizeof(InternalPixelType));
      return;
    }
    typename ContainerType::Pointer container = ContainerType::New();
    // Ownership of the accessor passes to the container, so the image stays under access after the
    // adapter is gone, until the container dies.
    container->AdoptImageAccessor(accessor.release(), n);
    output->SetPixelContainer(container);
  }

  namespace detail
  {
    // The SetInput overload chosen by the image's constness decides read or write access.
    template <typename TOutputImage, typename TImage>
    typename TOutputImage::Pointer RunImageToItk(TImage *image)
    {
      auto adapter = ImageToItk<TOutputImage>::New();
      adapter->SetInput(image);
      adapter->Update();
      // The output needs its own reference before the adapter, its other owner, is destroyed on
      // return.
      typename TOutputImage::Pointer output = adapter->GetOutput();
      return output;
    }
  } // namespace detail

  template <typename TOutputImage>
  typename TOutputImage::Pointer ToItkImage(vexo::Image *image)
  {
    return detail::RunImageToItk<TOutputImage>(image);
  }

  template <typename TOutputImage>
  typename TOutputImage::Pointer ToItkImage(const vexo::Image *image)
  {
    return detail::RunImageToItk<TOutputImage>(image);
  }
} // namespace vexo

#endif
