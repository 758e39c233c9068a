/*
 * Thins an image by setting randomly chosen voxels to 0 and leaving the kept ones at their value.
 * GenerateData() turns the input into a typed ITK view and passes it to one of four methods
 * according to m_SamplingMode. The two rate methods run a voxelwise filter whose functor decides
 * per voxel, while the two count methods walk a copy in random order and stop keeping a label once
 * its limit is reached. All four write their result to GetOutput().
 */
#include "vexorandomimagesampler.h"

#include <itkImageDuplicator.h>
#include <itkImageRandomNonRepeatingIteratorWithIndex.h>
#include <itkUnaryFunctorImageFilter.h>

#include <type_traits>
#include <unordered_map>

#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexorandomimagesamplerfunctors.h"

namespace vexo
{
  RandomImageSampler::Pointer RandomImageSampler::New()
  {
    // The new object starts with a reference count of 1 and the smart pointer adds another;
    // UnRegister() drops the first, so the returned pointer is the only owner.
    Pointer sampler = new Self;
    sampler->UnRegister();
    return sampler;
  }

  itk::LightObject::Pointer RandomImageSampler::CreateAnother() const
  {
    return Self::New().GetPointer();
  }

  RandomImageSampler::Pointer RandomImageSampler::Clone() const
  {
    return dynamic_cast<Self *>(this->InternalClone().GetPointer());
  }

  std::vector<std::string> RandomImageSampler::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  RandomImageSampler::RandomImageSampler() = default;
  RandomImageSampler::~RandomImageSampler() = default;

  void RandomImageSampler::SetAcceptanceRateVector(std::vector<double> rates)
  {
    m_AcceptanceRateVector = std::move(rates);
    // Marks the sampler as changed, so the next Update() runs GenerateData() again instead of
    // reusing the old output.
    this->Modified();
  }

  void RandomImageSampler::SetNumberOfSamplesVector(std::vector<unsigned int> counts)
  {
    m_NumberOfSamplesVector = std::move(counts);
    this->Modified();
  }

  void RandomImageSampler::GenerateData()
  {
    Image::ConstPointer input = this->GetInput(0);
    if (input.IsNull())
      vexoThrow() << "RandomImageSampler: no input image";
    const RandomImageSamplerMode mode = m_SamplingMode;
    // The lambda is generic because the pixel type and dimension are known only at run time; the
    // type of `view` selects the template instance.
    AccessByItk(input.GetPointer(), [&](auto *view) {
      switch (mode)
      {
        case CLASS_RATE:
          this->SampleByClassAcceptanceRate(view);
          break;
        case SINGLE_NUMBER:
          this->SampleByNumberOfSamples(view);
          break;
        case CLASS_NUMBER:
          this->SampleByNumberOfSamplesVector(view);
          break;
        default:
          this->SampleByAcceptanceRate(view);
          break;
      }
    });
  }

  namespace
  {
    template <typename TFilter>
    void WriteSampledImage(TFilter *filter, const typename TFilter::InputImageType *image, Image *output)
    {
      filter->SetInput(image);
      filter->Update();
      Image::Pointer target = output;
      ItkImageToVexoImage(filter->GetOutput(), target);
    }
  } // namespace

  template <typename TPixel, unsigned int VDimension>
  void RandomImageSampler::SampleByAcceptanceRate(const itk::Image<TPixel, VDimension> *image)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using FilterType = itk::UnaryFunctorImageFilter<ImageType, ImageType, RandomlySampleFunctor<TPixel, TPixel>>;
    auto filter = FilterType::New();
    // The rate has to be set before WriteSampledImage(), which updates the filter and so runs the
    // functor.
    filter->GetFunctor().SetAcceptanceRate(m_AcceptanceRate);
    WriteSampledImage(filter.GetPointer(), image, this->GetOutput());
  }

  template <typename TPixel, unsigned int VDimension>
  void RandomImageSampler::SampleByClassAcceptanceRate(const itk::Image<TPixel, VDimension> *image)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using FilterType =
      itk::UnaryFunctorImageFilter<ImageType, ImageType, RandomlySampleClassDependedFunctor<TPixel, TPixel>>;
    auto filter = FilterType::New();
    filter->GetFunctor().SetAcceptanceRateVector(m_AcceptanceRateVector);
    WriteSampledImage(filter.GetPointer(), image, this->GetOutput());
  }

  namespace
  {
    /** Visits every voxel of a copy of `image` once, in a random order, and lets `keep` decide for
     *  each labelled voxel; unlabelled and refused voxels become 0. */
    template <typename TImage, typename TKeep>
    typename TImage::Pointer SampleInRandomOrder(const TImage *image, TKeep keep)
    {
      // The input is const and stays untouched; refused voxels are cleared in this duplicate.
      auto duplicator = itk::ImageDuplicator<TImage>::New();
      duplicator->SetInputImage(image);
      duplicator->Update();
      typename TImage::Pointer copy = duplicator->GetOutput();

      const auto region = copy->GetLargestPossibleRegion();
      itk::ImageRandomNonRepeatingIteratorWithIndex<TImage> it(copy, region);
      // The iterator ends after the number of samples requested here, so the full voxel count is
      // needed to reach the whole region.
      it.SetNumberOfSamples(region.GetNumberOfPixels());
      for (it.GoToBegin(); !it.IsAtEnd(); ++it)
      {
        // `keep` is called only when SampleLabelOf() succeeds, so an unlabelled voxel never uses
        // up part of a limit.
        std::uint64_t label = 0;
        if (!SampleLabelOf(it.Get(), label) || !keep(label))
          it.Set(typename TImage::PixelType(0));
      }
      return copy;
    }
  } // namespace

  template <typename TPixel, unsigned int VDimension>
  void RandomImageSampler::SampleByNumberOfSamples(const itk::Image<TPixel, VDimension> *image)
  {
    // Counted per label met, so a voxel with a huge label value does not size a table to it.
    std::unordered_map<std::uint64_t, std::uint32_t> counts;
    const unsigned int limit = m_NumberOfSamples;
    auto sampled = SampleInRandomOrder(image, [&](std::uint64_t label) {
      // A label met for the first time gets a count of 0. With a limit of 2 and five voxels of one
      // label, the first two visited stay and the other three become 0; the random visiting order
      // makes that choice random. The limit holds per label, not for the whole image.
      std::uint32_t &count = counts[label];
      if (count >= limit)
        return false;
      ++count;
      return true;
    });
    Image::Pointer target = this->GetOutput();
    ItkImageToVexoImage(sampled.GetPointer(), target);
  }

  template <typename TPixel, unsigned int VDimension>
  void RandomImageSampler::SampleByNumberOfSamplesVector(const itk::Image<TPixel, VDimension> *image)
  {
    const std::vector<unsigned int> &limits = m_NumberOfSamplesVector;
    std::vector<std::uint32_t> counts(limits.size(), 0);
    auto sampled = SampleInRandomOrder(image, [&](std::uint64_t label) {
      // The label value is the index into the limits, and the size test must come first to keep
      // both lookups in bounds. With limits {0, 2, 1}, label 1 keeps up to two voxels, label 2
      // keeps one and label 3 is cleared. An empty vector clears the image.
      if (label >= limits.size() || counts[label] >= limits[label])
        return false;
      ++counts[label];
      return true;
    });
    Image::Pointer target = this->GetOutput();
    ItkImageToVexoImage(sampled.GetPointer(), target);
  }
} // namespace vexo
