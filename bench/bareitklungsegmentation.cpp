// VexoBareItkLungSegmentation: the yardstick of VexoCLLungSegmentation. It runs the same ITK filters
// with the same settings (minimum, Otsu classes, the mask of one class, the seed search, region
// growing, hole filling, closing with a ball of radius 5, hole filling) straight on ITK images read
// and written with ITK's NIfTI I/O, releasing each image once the next step has it. No toolkit
// image, no label set, no checks: the least a program needs to write the same mask.
//
//   VexoBareItkLungSegmentation INPUT.nii OUTPUT.nii     (3-D short input)

// No factory registration of every ITK image format at start-up: the NIfTI I/O is set explicitly.
#undef ITK_IO_FACTORY_REGISTER_MANAGER

#include <itkBinaryBallStructuringElement.h>
#include <itkBinaryFillholeImageFilter.h>
#include <itkBinaryMorphologicalClosingImageFilter.h>
#include <itkBinaryThresholdImageFilter.h>
#include <itkConnectedThresholdImageFilter.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkNiftiImageIO.h>
#include <itkOtsuMultipleThresholdsImageFilter.h>

#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "lungseedsearch.h"

namespace
{
  using ImageType = itk::Image<short, 3>;
  using MaskType = itk::Image<unsigned char, 3>;

  /** Runs `filter` and takes its output away from it, so that the filter can go. */
  template <class TFilter>
  typename TFilter::OutputImageType::Pointer Run(TFilter *filter)
  {
    filter->Update();
    typename TFilter::OutputImageType::Pointer output = filter->GetOutput();
    output->DisconnectPipeline();
    return output;
  }

  MaskType::Pointer FillHoles(const MaskType *mask)
  {
    auto fill = itk::BinaryFillholeImageFilter<MaskType>::New();
    fill->SetInput(mask);
    fill->SetForegroundValue(1);
    fill->SetFullyConnected(false);
    return Run(fill.GetPointer());
  }

  /** The calculator holds the image: it goes before the image is released. */
  short Minimum(const ImageType *image)
  {
    auto minimum = itk::MinimumMaximumImageCalculator<ImageType>::New();
    minimum->SetImage(image);
    minimum->ComputeMinimum();
    return minimum->GetMinimum();
  }

  MaskType::Pointer Segment(ImageType::Pointer image)
  {
    const int offset = Minimum(image) < -3000 ? 1 : 0;

    auto otsu = itk::OtsuMultipleThresholdsImageFilter<ImageType, MaskType>::New();
    otsu->SetInput(image);
    otsu->SetNumberOfThresholds(offset + 1);
    otsu->SetNumberOfHistogramBins(128);
    otsu->SetValleyEmphasis(false);
    MaskType::Pointer classes = Run(otsu.GetPointer());
    otsu = nullptr;
    image = nullptr;

    auto select = itk::BinaryThresholdImageFilter<MaskType, MaskType>::New();
    select->SetInput(classes);
    select->SetLowerThreshold(static_cast<unsigned char>(offset));
    select->SetUpperThreshold(static_cast<unsigned char>(offset));
    select->SetInsideValue(1);
    select->SetOutsideValue(0);
    MaskType::Pointer mask = Run(select.GetPointer());
    select = nullptr;
    classes = nullptr;

    const auto seed = vexo::lung::FindSeed(mask.GetPointer());
    if (!seed)
      throw std::runtime_error("no seed point");
    auto growing = itk::ConnectedThresholdImageFilter<MaskType, MaskType>::New();
    growing->SetInput(mask);
    growing->AddSeed(*seed);
    growing->SetLower(1);
    growing->SetUpper(255);
    MaskType::Pointer lungs = Run(growing.GetPointer());
    growing = nullptr;
    mask = nullptr;

    lungs = FillHoles(lungs);
    using BallType = itk::BinaryBallStructuringElement<unsigned char, 3>;
    BallType ball;
    ball.SetRadius(5);
    ball.CreateStructuringElement();
    auto closing = itk::BinaryMorphologicalClosingImageFilter<MaskType, MaskType, BallType>::New();
    closing->SetInput(lungs);
    closing->SetKernel(ball);
    closing->SetForegroundValue(1);
    lungs = Run(closing.GetPointer());
    closing = nullptr;
    return FillHoles(lungs);
  }
} // namespace

int main(int argc, char *argv[])
{
  if (argc != 3)
  {
    std::cerr << "usage: VexoBareItkLungSegmentation INPUT.nii OUTPUT.nii\n";
    return 1;
  }
  try
  {
    auto reader = itk::ImageFileReader<ImageType>::New();
    reader->SetImageIO(itk::NiftiImageIO::New());
    reader->SetFileName(argv[1]);
    ImageType::Pointer image = Run(reader.GetPointer());
    reader = nullptr;

    auto writer = itk::ImageFileWriter<MaskType>::New();
    writer->SetImageIO(itk::NiftiImageIO::New());
    writer->SetInput(Segment(std::move(image)));
    writer->SetFileName(argv[2]);
    writer->Update();
  }
  catch (const std::exception &error)
  {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
