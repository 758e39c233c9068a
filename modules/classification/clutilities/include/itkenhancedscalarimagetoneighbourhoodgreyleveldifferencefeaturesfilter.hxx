/*
 * Computes texture features from how far the voxels of a masked image lie from the mean of their
 * neighbours. Image, mask and binning settings pass straight on to an inner matrix generator,
 * while feature codes and offsets are kept here. On a run, GenerateData takes one of two paths:
 * FullCompute pools the whole offset list into one matrix, FastCompute uses the first offset
 * alone. Both call ComputeRequestedFeatures, which runs the generator and then a feature
 * calculator on its histogram and difference sums. Both end in SetOutputs, which puts the means in
 * output 0 and the deviations in output 1.
 */
#ifndef itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter_hxx
#define itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter_hxx

#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter.h"

#include <quolog.h>

#include <vector>

#include "vexotextureoffsets.h"

namespace itk
{
  namespace Statistics
  {
    template <typename TImageType, typename THistogramFrequencyContainer>
    EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter()
    {
      // Only the image is a required input for the pipeline. A missing mask shows up later, when
      // the matrix generator runs and throws.
      this->SetNumberOfRequiredInputs(1);
      this->SetNumberOfRequiredOutputs(1);
      for (unsigned int i = 0; i < 2; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));

      m_MatrixGenerator = MatrixFilterType::New();
      m_FeatureMeans = FeatureValueVector::New();
      m_FeatureStandardDeviations = FeatureValueVector::New();

      // Code 20 names no feature and always gives 0.
      auto requested = FeatureNameVector::New();
      for (short code : {0, 1, 2, 3, 4, 20})
        requested->push_back(code);
      SetRequestedFeatures(requested);

      // The default offsets depend on the image dimension alone; a later SetOffsets call replaces
      // the whole list instead of adding to it.
      auto offsets = OffsetVector::New();
      for (const auto &offset : vexo::HalfNeighborhoodOffsets<ImageDimension>())
        offsets->push_back(offset);
      SetOffsets(offsets);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetInput(const ImageType *image)
    {
      // The image is registered here so that the pipeline brings it up to date before
      // GenerateData, and given to the generator because that one reads the voxels. The const_cast
      // is needed since ProcessObject stores its inputs as non-const pointers.
      this->ProcessObject::SetNthInput(0, const_cast<ImageType *>(image));
      m_MatrixGenerator->SetInput(image);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetMaskImage(const ImageType *mask)
    {
      this->ProcessObject::SetNthInput(1, const_cast<ImageType *>(mask));
      m_MatrixGenerator->SetMaskImage(mask);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetNumberOfBinsPerAxis(unsigned int bins)
    {
      m_MatrixGenerator->SetNumberOfBinsPerAxis(bins);
      // The bin count lives in the generator, so this filter's own modification time must be
      // raised by hand. Without that, the next Update could find nothing changed and keep the old
      // features.
      this->Modified();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetPixelValueMinMax(PixelType min, PixelType max)
    {
      m_MatrixGenerator->SetPixelValueMinMax(min, max);
      this->Modified();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetDistanceValueMinMax(double min, double max)
    {
      m_MatrixGenerator->SetDistanceValueMinMax(min, max);
      // The matrix does not depend on these two distances, so a call brings a new run but the same
      // feature values.
      this->Modified();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetRequestedFeatures(FeatureNameVector *features)
    {
      // Only the pointers are compared. Changing the codes inside a list already set does not mark
      // this filter as modified; call Modified afterwards or pass a new list.
      if (m_RequestedFeatures != features)
      {
        m_RequestedFeatures = features;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      SetOffsets(OffsetVector *offsets)
    {
      if (m_Offsets != offsets)
      {
        m_Offsets = offsets;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    typename ProcessObject::DataObjectPointer
    EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      MakeOutput(DataObjectPointerArraySizeType)
    {
      return FeatureValueVectorDataObjectType::New().GetPointer();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType,
                                                                             THistogramFrequencyContainer>::GenerateData()
    {
      // An absent list is an error, but an empty one is accepted and leads to empty outputs.
      if (m_RequestedFeatures.IsNull())
        itkExceptionMacro("No requested-feature list is set.");
      // Both paths rely on this check: FastCompute reads element 0 without looking at the size.
      if (m_Offsets.IsNull() || m_Offsets->CastToSTLConstContainer().empty())
        itkExceptionMacro("At least one offset is needed.");
      if (m_FastCalculations)
        FastCompute();
      else
        FullCompute();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType,
                                                                             THistogramFrequencyContainer>::FullCompute()
    {
      // The list is copied into the plain vector that AddOffsets takes. The generator builds its
      // extended list in a container of its own, so m_Offsets stays unchanged and repeated runs do
      // not make it grow.
      std::vector<OffsetType> offsets;
      for (const OffsetType &offset : m_Offsets->CastToSTLConstContainer())
      {
        QUOLOG_INFO << "Adding offset " << offset;
        offsets.push_back(offset);
      }
      m_MatrixGenerator->AddOffsets(offsets);
      // The values are computed before the result containers are cleared, so an exception in the
      // computation leaves the previous results in them.
      const std::vector<double> values = ComputeRequestedFeatures();

      m_FeatureMeans->clear();
      // All offsets share one matrix, so there is one value per feature and no spread between
      // offsets. The deviations stay empty on this path; readers must not index output 1 by
      // feature after it.
      m_FeatureStandardDeviations->clear();
      for (double value : values)
        m_FeatureMeans->push_back(value);
      SetOutputs();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType,
                                                                             THistogramFrequencyContainer>::FastCompute()
    {
      // Just the first offset is used, without its mirror image, and it replaces any list left in
      // the generator by an earlier full run.
      m_MatrixGenerator->SetOffset(m_Offsets->ElementAt(0));
      const std::vector<double> values = ComputeRequestedFeatures();

      m_FeatureMeans->clear();
      m_FeatureStandardDeviations->clear();
      for (double value : values)
      {
        m_FeatureMeans->push_back(value);
        // A single offset has no spread, so each feature gets a 0 and both outputs have the same
        // length on this path.
        m_FeatureStandardDeviations->push_back(0.0);
      }
      SetOutputs();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    std::vector<double>
    EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      ComputeRequestedFeatures()
    {
      // The generator must run first, because its run refills the difference sums whose address is
      // passed on below. The calculator is local and finishes before the generator can run again,
      // so that address stays valid for as long as it is used.
      m_MatrixGenerator->Update();
      auto features = HistogramFeaturesFilterType::New();
      features->SetInput(m_MatrixGenerator->GetOutput());
      features->SetDifferenceSums(&m_MatrixGenerator->GetDifferenceSums());
      features->Update();

      std::vector<double> values;
      // Values follow the order of the requested codes, and a code listed twice gives two equal
      // entries. With codes 4, 0 the first value belongs to code 4.
      for (short code : m_RequestedFeatures->CastToSTLConstContainer())
        values.push_back(features->GetFeature(code));
      return values;
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType,
                                                                             THistogramFrequencyContainer>::SetOutputs()
    {
      // The same two containers are handed over on each run with new content, so a caller who
      // keeps one sees its values change after the next run.
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(0))->Set(m_FeatureMeans);
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(1))->Set(m_FeatureStandardDeviations);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      PrintSelf(std::ostream &os, Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      auto printContainer = [&](const char *label, const FeatureValueVector *container) {
        os << indent << label;
        // The null test comes first because the container's content is printed, not just its
        // address.
        if (container != nullptr)
          os << *container;
        else
          os << "(null)";
        os << std::endl;
      };
      os << indent << "RequestedFeatures: " << m_RequestedFeatures.GetPointer() << std::endl;
      printContainer("FeatureStandardDeviations: ", m_FeatureStandardDeviations.GetPointer());
      os << indent << "FastCalculations: " << m_FastCalculations << std::endl;
      os << indent << "Offsets: " << m_Offsets.GetPointer() << std::endl;
      printContainer("FeatureMeans: ", m_FeatureMeans.GetPointer());
    }
  } // namespace Statistics
} // namespace itk

#endif
