/*
 * Turns an image into two lists of numbers, the mean and the spread of each requested texture
 * feature, by way of co-occurrence histograms. The setters store the image, mask and value range
 * in a member pair of matrix generator and feature calculator. FastCompute runs that pair itself
 * on the first offset, while FullCompute only copies its settings into a fresh pair per offset and
 * runs those in parallel. GenerateData picks the path once the offset list has been checked. Both
 * paths refill the same two member lists in the order of the requested features and finish in
 * SetOutputs, which hands them to the pipeline outputs.
 */
#ifndef ITKENHANCEDSCALARIMAGETOTEXTUREFEATURESFILTER_HXX
#define ITKENHANCEDSCALARIMAGETOTEXTUREFEATURESFILTER_HXX

#include "itkenhancedscalarimagetotexturefeaturesfilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "vexoparallelitems.h"
#include "vexotextureoffsets.h"

namespace itk
{
  namespace Statistics
  {
    template <typename TImage, typename THistogramFrequencyContainer>
    EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::EnhancedScalarImageToTextureFeaturesFilter()
    {
      // Only the image at input 0 is required; the mask at input 1 may stay unset, and FullCompute
      // tests for that.
      this->SetNumberOfRequiredInputs(1);
      this->SetNumberOfRequiredOutputs(1);
      // Both outputs must exist before the first update, because SetOutputs writes into them
      // without a null check. A virtual call in a constructor runs this class's own MakeOutput, so
      // an override in a subclass has no effect here.
      for (unsigned int i = 0; i < 2; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));

      m_MatrixGenerator = CooccurrenceMatrixFilterType::New();
      m_FeatureCalculator = TextureFeaturesFilterType::New();
      // Connected once for the filter's lifetime: updating the calculator later pulls the
      // generator first, so the setters only need to touch the generator.
      m_FeatureCalculator->SetInput(m_MatrixGenerator->GetOutput());
      m_FeatureMeans = FeatureValueVector::New();
      m_FeatureStandardDeviations = FeatureValueVector::New();

      auto requested = FeatureNameVector::New();
      // The codes are kept as short, the element type of the list, and are cast back to unsigned
      // int when a feature is read. Their order here is the order of the values in both result
      // lists.
      for (TextureFeatureCode code : {TextureFeatureCode::Energy,
                                      TextureFeatureCode::Entropy,
                                      TextureFeatureCode::InverseDifferenceMoment,
                                      TextureFeatureCode::Inertia,
                                      TextureFeatureCode::ClusterShade,
                                      TextureFeatureCode::ClusterProminence})
        requested->push_back(static_cast<short>(code));
      m_RequestedFeatures = requested;

      auto offsets = OffsetVector::New();
      // The default list depends on the image dimension alone and lasts until SetOffsets replaces
      // it.
      for (const auto &offset : vexo::HalfNeighborhoodOffsets<ImageType::ImageDimension>())
        offsets->push_back(offset);
      m_Offsets = offsets;
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    DataObject::Pointer EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::MakeOutput(
      DataObjectPointerArraySizeType)
    {
      // The index is ignored since both outputs have the same type. The temporary smart pointer
      // lives until the returned one has been built from the raw pointer, so the new object is
      // never without an owner.
      return FeatureValueVectorDataObjectType::New().GetPointer();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::SetInput(const ImageType *image)
    {
      // The image is stored twice. As a pipeline input it is brought up to date before
      // GenerateData and is what FullCompute reads; the copy of the pointer in the generator
      // serves FastCompute. Setting just one of them would make the two paths work on different
      // images.
      this->ProcessObject::SetNthInput(0, const_cast<ImageType *>(image));
      m_MatrixGenerator->SetInput(image);
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::SetMaskImage(const ImageType *mask)
    {
      this->ProcessObject::SetNthInput(1, const_cast<ImageType *>(mask));
      m_MatrixGenerator->SetMaskImage(mask);
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::SetPixelValueMinMax(PixelType min,
                                                                                                          PixelType max)
    {
      // The generator forms its upper bin edge as max + 1 in the pixel type (narrower types are
      // promoted to int first): at the largest int or unsigned int it would overflow or wrap to 0.
      if constexpr (std::is_integral_v<PixelType> && sizeof(PixelType) >= sizeof(int))
        if (max == std::numeric_limits<PixelType>::max())
          itkExceptionMacro(<< "The pixel value range must end below the pixel type's largest value " << +max);
      // The range lives in the generator, whose modification time this filter does not look at.
      // Without the Modified() call below, a new range would not make the next update run again.
      m_MatrixGenerator->SetPixelValueMinMax(min, max);
      this->Modified();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::GenerateData()
    {
      // Without an offset there is no histogram to compute, and no mean to report.
      if (m_Offsets.IsNull() || m_Offsets->empty())
        itkExceptionMacro(<< "The offset list is empty");
      if (m_FastCalculations)
        FastCompute();
      else
        FullCompute();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::ComputeForOffset(
      const OffsetType &offset)
    {
      // The generator takes a list of offsets and would pool them all in one histogram, so each
      // offset is passed as a list of one.
      auto single = OffsetVector::New();
      single->push_back(offset);
      m_MatrixGenerator->SetOffsets(single);
      m_FeatureCalculator->Update();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::FullCompute()
    {
      const std::size_t features = m_RequestedFeatures->size();
      const std::size_t offsets = m_Offsets->size();
      // The offsets are independent: each gets a pipeline of its own (its own views of the image and
      // the mask, sharing their voxels, so that no data object is shared between threads). A batch
      // of them is built here and run on ITK's multithreader; the values are taken in offset order.
      const auto *image = static_cast<const ImageType *>(this->ProcessObject::GetInput(0));
      const auto *mask = static_cast<const ImageType *>(this->ProcessObject::GetInput(1));
      // Makes an image object with its own regions and pipeline state around the source's voxels,
      // without copying them. The whole largest region is declared as buffered, so the source must
      // hold all of it in memory. The const_cast only serves the setter's signature; the voxels
      // are meant to be read. A null source gives a null view.
      auto view = [](const ImageType *source) {
        typename ImageType::Pointer copy;
        if (source == nullptr)
          return copy;
        copy = ImageType::New();
        copy->CopyInformation(source);
        copy->SetRegions(source->GetLargestPossibleRegion());
        copy->SetPixelContainer(const_cast<typename ImageType::PixelContainer *>(source->GetPixelContainer()));
        return copy;
      };
      // Sized in full before any thread starts: each item writes only its own row, so no lock is
      // needed and no row moves while others are written.
      std::vector<std::vector<double>> values(offsets, std::vector<double>(features));
      // Batches limit how many histograms exist at once. With 13 offsets and a batch size of 4,
      // the ranges are 0-4, 4-8, 8-12 and 12-13, the end being exclusive and cut off by the
      // minimum below.
      for (std::size_t first = 0; first < offsets; first += vexo::ParallelBatchSize())
      {
        const std::size_t last = std::min(offsets, first + vexo::ParallelBatchSize());
        // A histogram's source is not kept alive by the histogram: the batch holds both filters.
        std::vector<typename CooccurrenceMatrixFilterType::Pointer> generators;
        std::vector<typename TextureFeaturesFilterType::Pointer> calculators;
        for (std::size_t k = first; k < last; ++k)
        {
          generators.push_back(CooccurrenceMatrixFilterType::New());
          auto &generator = generators.back();
          generator->SetInput(view(image));
          if (mask != nullptr)
            generator->SetMaskImage(view(mask));
          // The member generator does not run on this path; it is the store of the settings, so a
          // setting added to it later must be copied here too.
          generator->SetPixelValueMinMax(m_MatrixGenerator->GetMin(), m_MatrixGenerator->GetMax());
          generator->SetNumberOfBinsPerAxis(m_MatrixGenerator->GetNumberOfBinsPerAxis());
          generator->SetInsidePixelValue(m_MatrixGenerator->GetInsidePixelValue());
          generator->SetNormalize(m_MatrixGenerator->GetNormalize());
          auto single = OffsetVector::New();
          // The list is indexed by unsigned char, hence the cast.
          single->push_back(m_Offsets->ElementAt(static_cast<unsigned char>(k)));
          generator->SetOffsets(single);
          calculators.push_back(TextureFeaturesFilterType::New());
          calculators.back()->SetInput(generator->GetOutput());
        }
        // The index k counts over all offsets, while the calculators count within the batch: with
        // first = 4, offset 6 uses calculators[2] and fills values[6]. The features are read
        // inside the item because the batch's filters are gone after this pass.
        vexo::ParallelItems(first, last, [&](std::size_t k) {
          calculators[k - first]->Update();
          for (std::size_t j = 0; j < features; ++j)
            values[k][j] =
              calculators[k - first]->GetFeature(static_cast<unsigned int>(m_RequestedFeatures->ElementAt(j)));
        });
      }

      // One running mean and deviation per requested feature, fed offset by offset.
      std::vector<vexo::RunningMeanAndDeviation> statistics(features);
      // Adding in offset order, not in the order the threads finished, keeps floating-point
      // rounding the same from run to run.
      for (std::size_t k = 0; k < offsets; ++k)
        for (std::size_t j = 0; j < features; ++j)
          statistics[j].Add(values[k][j]);

      // The list objects are emptied and refilled, not replaced, so a pointer obtained earlier
      // from GetFeatureMeans shows the new values after an update.
      m_FeatureMeans->clear();
      m_FeatureStandardDeviations->clear();
      for (const auto &feature : statistics)
      {
        m_FeatureMeans->push_back(feature.GetMean());
        // A feature that is undefined for some offset has no defined spread either.
        m_FeatureStandardDeviations->push_back(std::isnan(feature.GetMean()) ? feature.GetMean() : feature.GetDeviation());
      }
      SetOutputs();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::FastCompute()
    {
      // Element 0 exists because GenerateData has already refused an empty list. This path uses
      // the member pair, so it runs without building views or batches.
      ComputeForOffset(m_Offsets->ElementAt(0));
      m_FeatureMeans->clear();
      m_FeatureStandardDeviations->clear();
      for (auto code = m_RequestedFeatures->Begin(); code != m_RequestedFeatures->End(); ++code)
      {
        m_FeatureMeans->push_back(m_FeatureCalculator->GetFeature(static_cast<unsigned int>(code.Value())));
        // A single offset has no spread; the zero keeps both lists at the same length, so that
        // index j means the same feature in each.
        m_FeatureStandardDeviations->push_back(0.0);
      }
      SetOutputs();
    }

    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::SetOutputs()
    {
      // The casts hold because MakeOutput creates every output as this decorator type. Output 0
      // carries the means and output 1 the deviations, and the decorators refer to the member
      // lists themselves.
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(0))->Set(m_FeatureMeans);
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(1))->Set(m_FeatureStandardDeviations);
    }

    namespace texturefeatures
    {
      // Takes a smart pointer to a list and prints the list's contents one indent deeper, or a
      // marker when there is no list.
      template <typename TList>
      void PrintList(std::ostream &os, Indent indent, const TList &list)
      {
        if (list.IsNull())
          os << "(null)" << std::endl;
        else
          list->Print(os, indent.GetNextIndent());
      }
    } // namespace texturefeatures

    // The two result lists are printed with their contents, while the requested features and the
    // offsets appear only as pointer values.
    template <typename TImage, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToTextureFeaturesFilter<TImage, THistogramFrequencyContainer>::PrintSelf(std::ostream &os,
                                                                                                Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "RequestedFeatures: " << m_RequestedFeatures.GetPointer() << std::endl;
      os << indent << "FeatureStandardDeviations: ";
      texturefeatures::PrintList(os, indent, m_FeatureStandardDeviations);
      os << indent << "FastCalculations: " << m_FastCalculations << std::endl;
      os << indent << "Offsets: " << m_Offsets.GetPointer() << std::endl;
      os << indent << "FeatureMeans: ";
      texturefeatures::PrintList(os, indent, m_FeatureMeans);
    }
  } // namespace Statistics
} // namespace itk

#endif
