/*
 * Resamples a moving image onto the grid of a reference image and saves it. The moving image is
 * converted to the reference's type, interpolated by ITK's filter, and the filter's output is then
 * handed to a toolkit image for saving. The template is defined here so that each kernel file can
 * instantiate it.
 */
#ifndef RESAMPLEIMAGETOREFERENCE_HXX
#define RESAMPLEIMAGETOREFERENCE_HXX

#include <itkIdentityTransform.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkResampleImageFilter.h>

#include "quolog.h"
#include "resampleimagetoreference.h"
#include "vexoadoptitkimagememory.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoprogramframe.h"

namespace vexo
{
  template <typename T, unsigned int D>
  void ResampleImageToReferenceFunction(itk::Image<T, D> *reference, Image::Pointer moving, std::string outputPath)
  {
    using ImageType = itk::Image<T, D>;
    auto transform = itk::IdentityTransform<double, D>::New();
    auto interpolator = itk::LinearInterpolateImageFunction<ImageType, double>::New();
    typename ImageType::Pointer movingTyped;
    CastToItkImage(moving.GetPointer(), movingTyped);

    auto resample = itk::ResampleImageFilter<ImageType, ImageType, double, double>::New();
    resample->SetInput(movingTyped);
    resample->SetReferenceImage(reference);
    // Without this the filter ignores the reference's grid and uses its own size and spacing
    // settings.
    resample->UseReferenceImageOn();
    resample->SetTransform(transform);
    resample->SetInterpolator(interpolator);
    resample->Update();
    // The moving image is no longer needed once the result exists.
    resample->SetInput(nullptr);
    movingTyped = nullptr;
    const Image::Pointer result = AdoptItkImageMemory(resample->GetOutput(), nullptr, nullptr, false);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, ResampleFunctionName) << ResampleLogText << outputPath;
    SaveOutput(result, outputPath);
  }
} // namespace vexo

#endif
