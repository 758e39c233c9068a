/*
 * Turns a masked image into run-length texture features by driving a private matrix filter and a
 * features filter made anew for each matrix. The setters pass the image, mask, bin count and
 * ranges on to the matrix filter, while the feature list and the offsets stay here until a run.
 * GenerateData groups the offsets, updates the matrix filter once per group, reads each matrix
 * through ComputeFeatures and, with several groups, adds them into a sum. The result containers
 * are refilled only after all matrices are done, so a run that throws leaves the earlier values in
 * them.
 */
#ifndef itkenhancedscalarimagetorunlengthfeaturesfilter_hxx
#define itkenhancedscalarimagetorunlengthfeaturesfilter_hxx

#include "itkenhancedscalarimagetorunlengthfeaturesfilter.h"

#include <itkImageRegionConstIterator.h>

#include <vector>

#include "vexotextureoffsets.h"

namespace itk
{
  namespace Statistics
  {
    // The matrix filter has to exist before any setter runs, because the setters forward to it
    // without a null test. Features and offsets get defaults here, so a caller only has to supply
    // the image and, outside the fast calculation, the mask.
    template <typename TImageType, typename THistogramFrequencyContainer>
    EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::
      EnhancedScalarImageToRunLengthFeaturesFilter()
    {
      // Only the image is required: the mask is input 1 and is checked in GenerateData, since the
      // fast calculation runs without one.
      this->SetNumberOfRequiredInputs(1);
      this->SetNumberOfRequiredOutputs(1);
      // Both decorators are made up front because GenerateData fills outputs 0 (means) and 1
      // (deviations) without a null test.
      for (unsigned int i = 0; i < 2; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));

      m_MatrixGenerator = RunLengthMatrixFilterType::New();
      m_FeatureMeans = FeatureValueVector::New();
      m_FeatureStandardDeviations = FeatureValueVector::New();
      m_CombinedFeatures = FeatureValueVector::New();

      // Code 20 names no feature and always gives 0; it stands where the run percentage could.
      auto requested = FeatureNameVector::New();
      for (short code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20})
        requested->push_back(code);
      SetRequestedFeatures(requested);

      auto offsets = OffsetVector::New();
      for (const auto &offset : vexo::HalfNeighborhoodOffsets<ImageDimension>())
        offsets->push_back(offset);
      SetOffsets(offsets);
    }

    // The image is registered twice: as input 0 here, so that the pipeline re-runs this filter
    // when the image changes, and in the matrix filter, which reads the voxels. ProcessObject
    // stores non-const inputs, hence the cast.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetInput(
      const ImageType *image)
    {
      this->ProcessObject::SetNthInput(0, const_cast<ImageType *>(image));
      m_MatrixGenerator->SetInput(image);
    }

    // CountMaskVoxels reads the mask from input 1 here, while the matrix filter limits the runs
    // with its own pointer. Both must get the same mask, or the voxel count would not belong to
    // the runs.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetMaskImage(
      const ImageType *mask)
    {
      this->ProcessObject::SetNthInput(1, const_cast<ImageType *>(mask));
      m_MatrixGenerator->SetMaskImage(mask);
    }

    // The matrix filter is no input of this filter, so the pipeline does not see its changes.
    // Calling Modified() here is what makes the next update run again; the two range setters below
    // need it for the same reason.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetNumberOfBinsPerAxis(
      unsigned int bins)
    {
      m_MatrixGenerator->SetNumberOfBinsPerAxis(bins);
      this->Modified();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetPixelValueMinMax(
      PixelType min, PixelType max)
    {
      m_MatrixGenerator->SetPixelValueMinMax(min, max);
      this->Modified();
    }

    // The limits count steps, not voxels: 1 to 3 keeps the runs of 2 to 4 voxels.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetDistanceValueMinMax(
      double min, double max)
    {
      m_MatrixGenerator->SetDistanceValueMinMax(min, max);
      this->Modified();
    }

    // Only the address is compared, so new contents in the same container do not mark the filter
    // as modified; the caller then has to call Modified(). Null is accepted here and rejected by
    // CheckContainers when the filter runs.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetRequestedFeatures(
      FeatureNameVector *features)
    {
      if (m_RequestedFeatures != features)
      {
        m_RequestedFeatures = features;
        this->Modified();
      }
    }

    // Compares addresses as SetRequestedFeatures does. The order of the offsets matters to the
    // fast calculation, which uses element 0.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::SetOffsets(
      OffsetVector *offsets)
    {
      if (m_Offsets != offsets)
      {
        m_Offsets = offsets;
        this->Modified();
      }
    }

    // Both outputs have the same type, so the index is ignored.
    template <typename TImageType, typename THistogramFrequencyContainer>
    typename ProcessObject::DataObjectPointer
    EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::MakeOutput(
      DataObjectPointerArraySizeType)
    {
      return FeatureValueVectorDataObjectType::New().GetPointer();
    }

    // With 3 offsets, a per-offset run makes 3 matrices and averages 3 rows of features, a
    // combined run makes 1 matrix from one container of 3 offsets, and a fast run makes 1 matrix
    // from the first offset. The fast calculation wins when both switches are on.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::GenerateData()
    {
      CheckContainers();

      // The offsets of each matrix. The fast calculation takes the first offset alone and leaves the
      // run percentage undivided (a voxel count of 1).
      std::vector<OffsetVectorPointer> matrixOffsets;
      std::uint32_t voxelCount = 1;
      // A mask that is set still limits the runs in this branch, because the matrix filter holds
      // it; just the voxel count is left out.
      if (m_FastCalculations)
      {
        matrixOffsets.push_back(OffsetVector::New());
        matrixOffsets.back()->push_back(m_Offsets->ElementAt(0));
      }
      else
      {
        if (this->GetNumberOfInputs() < 2 || this->ProcessObject::GetInput(1) == nullptr)
          itkExceptionMacro("A mask image is needed.");
        voxelCount = CountMaskVoxels();
        // Fresh containers: the matrix filter re-runs only for a container it does not hold yet.
        for (auto it = m_Offsets->Begin(); it != m_Offsets->End(); ++it)
        {
          if (!m_CombinedFeatureCalculation || matrixOffsets.empty())
            matrixOffsets.push_back(OffsetVector::New());
          matrixOffsets.back()->push_back(it->Value());
        }
      }

      const std::size_t featureCount = m_RequestedFeatures->Size();
      std::vector<vexo::RunningMeanAndDeviation> statistics(featureCount);
      // Every offset's runs are traced on their own, so the matrix over all offsets is the sum of
      // the per-offset matrices; every matrix has the same layout.
      typename HistogramType::Pointer sum;
      std::vector<double> combined;
      for (const auto &offsets : matrixOffsets)
      {
        m_MatrixGenerator->SetOffsets(offsets);
        m_MatrixGenerator->Update();
        // This is the matrix filter's single output object, which the next Update() overwrites, so
        // the features and the share of the sum have to be taken within this pass.
        const HistogramType *matrix = m_MatrixGenerator->GetOutput();
        const std::vector<double> row = ComputeFeatures(matrix, voxelCount);
        for (std::size_t k = 0; k < featureCount; ++k)
          statistics[k].Add(row[k]);

        // A single matrix is its own sum, so its row is used again and no second histogram is
        // built.
        if (matrixOffsets.size() == 1)
        {
          combined = row;
          continue;
        }
        if (sum.IsNull())
        {
          // The sum copies size and outer bounds from the first matrix, so that an id names the
          // same cell in both. With 4 grey-level bins over 0 to 8, the bounds read back are 0 and
          // 8, and Initialize splits them into the same four bins with zero counts.
          sum = HistogramType::New();
          sum->SetMeasurementVectorSize(2);
          typename HistogramType::MeasurementVectorType lower(2), upper(2);
          for (unsigned int axis = 0; axis < 2; ++axis)
          {
            lower[axis] = matrix->GetBinMin(axis, 0);
            upper[axis] = matrix->GetBinMax(axis, matrix->GetSize(axis) - 1);
          }
          sum->Initialize(matrix->GetSize(), lower, upper);
        }
        for (typename HistogramType::InstanceIdentifier id = 0; id < matrix->Size(); ++id)
            sum->IncreaseFrequency(id, matrix->GetFrequency(id));
      }
      if (sum.IsNotNull())
        combined = ComputeFeatures(sum, voxelCount);

      // The containers are emptied rather than replaced, so pointers handed out by the getters
      // show the new values. Without the clearing, a second run would append to the first.
      m_FeatureMeans->clear();
      m_FeatureStandardDeviations->clear();
      m_CombinedFeatures->clear();
      for (std::size_t k = 0; k < featureCount; ++k)
      {
        m_FeatureMeans->push_back(statistics[k].GetMean());
        m_FeatureStandardDeviations->push_back(statistics[k].GetDeviation());
        m_CombinedFeatures->push_back(combined[k]);
      }
      // The outputs share the member containers. The combined features have no output and are
      // reached through their getter.
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(0))->Set(m_FeatureMeans);
      static_cast<FeatureValueVectorDataObjectType *>(this->ProcessObject::GetOutput(1))->Set(m_FeatureStandardDeviations);
    }

    // Has to run first: GenerateData uses both containers without a null test, and the fast
    // calculation reads offset 0. An empty feature list passes and gives empty results.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::CheckContainers() const
    {
      if (m_RequestedFeatures.IsNull())
        itkExceptionMacro("No requested-feature list is set.");
      if (m_Offsets.IsNull() || m_Offsets->Size() == 0)
        itkExceptionMacro("At least one offset is needed.");
      // The containers count their elements with an unsigned char.
      if (m_Offsets->Size() > 255)
        itkExceptionMacro("At most 255 offsets are supported, got " << m_Offsets->Size() << ".");
    }

    // Walks the mask's largest possible region, which must therefore be buffered; ProcessObject
    // requests that region of its inputs by default. The comparison is exact, so with an inside
    // value of 1 a voxel of 2 is not counted.
    template <typename TImageType, typename THistogramFrequencyContainer>
    std::uint32_t
    EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::CountMaskVoxels() const
    {
      // Only what the run tracer accepts as inside is counted, so every counted voxel can hold runs.
      const auto *mask = static_cast<const ImageType *>(this->ProcessObject::GetInput(1));
      const PixelType inside = m_MatrixGenerator->GetInsidePixelValue();
      std::uint32_t count = 0;
      for (ImageRegionConstIterator<ImageType> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        if (it.Get() == inside)
          ++count;
      return count;
    }

    // A new features filter per call keeps results of an earlier matrix out of this one. Values
    // follow the request list entry by entry, so a code listed twice gives two values.
    template <typename TImageType, typename THistogramFrequencyContainer>
    std::vector<double>
    EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::ComputeFeatures(
      const HistogramType *matrix, std::uint32_t voxelCount) const
    {
      auto features = RunLengthFeaturesFilterType::New();
      features->SetInput(matrix);
      features->SetNumberOfVoxels(voxelCount);
      features->Update();

      std::vector<double> values;
      values.reserve(m_RequestedFeatures->Size());
      for (auto it = m_RequestedFeatures->Begin(); it != m_RequestedFeatures->End(); ++it)
        values.push_back(features->GetFeature(it->Value()));
      return values;
    }

    // Writes the values of the means and deviations, but only the addresses of the feature list
    // and the offsets.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthFeaturesFilter<TImageType, THistogramFrequencyContainer>::PrintSelf(
      std::ostream &os, Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      // Streaming dereferences the container, so a null one is written as text instead.
      auto printContainer = [&](const char *label, const FeatureValueVector *container) {
        os << indent << label;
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
