/*
 * Fills a one-axis histogram of grey levels and a matching vector of summed distances between
 * voxels and the means of their neighbours. Offsets must be installed through SetOffsets,
 * AddOffsets or SetOffset and a mask must be set before a run, or GenerateData throws. The run
 * checks the regions, turns offsets into buffer steps and walks the requested region once, picking
 * the bin by the voxel's own value. Small helpers settle the integer and floating-point cases at
 * compile time. Counts and sums share one bin index, so read both from the same run.
 */
#ifndef itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter_hxx
#define itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter_hxx

#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionConstIteratorWithIndex.h>

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    namespace greyleveldifference
    {
      /** Whether a mask value marks a voxel inside: its unsigned short conversion is not 0. A float
       *  value is converted by truncation, so NaN and values strictly between -1 and 1 are outside. */
      template <typename T>
      bool IsInsideMask(T value)
      {
        // Comparing magnitudes avoids converting a float that does not fit an unsigned short,
        // which is undefined in C++. So 0.9 is outside and -1.0 inside, and NaN fails the
        // comparison. Integers wrap instead: -1 becomes 65535 and is inside, while 65536 in a
        // wider type becomes 0 and is outside.
        if constexpr (std::is_floating_point_v<T>)
          return std::abs(value) >= T(1);
        else
          return static_cast<unsigned short>(value) != 0;
      }

      template <typename T>
      bool IsNaN(T value)
      {
        // Integer types have no NaN, so for them the test is a constant false and std::isnan is
        // not instantiated.
        if constexpr (std::is_floating_point_v<T>)
          return std::isnan(value);
        else
          return false;
      }

      template <typename T>
      bool IsInfinite(T value)
      {
        // GenerateData applies this to the centre voxel only; neighbours are tested for NaN alone.
        if constexpr (std::is_floating_point_v<T>)
          return std::isinf(value);
        else
          return false;
      }

      /** Sums of neighbour values: exact 64-bit integers for integer pixels, the pixel type itself
       *  (single or double precision) for floating-point pixels. */
      template <typename T>
      using SumType = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;

      /** |mean of the neighbours - centre|: integer means truncate toward zero, and integer
       *  differences are exact; float differences are formed in single precision. */
      template <typename T>
      double AbsoluteDifference(SumType<T> sum, std::size_t count, T centre)
      {
        // The count must not be 0; GenerateData ensures this by refusing an empty offset list.
        if constexpr (std::is_integral_v<T>)
        {
          // The count is unsigned, so it is cast first; otherwise a negative sum could be
          // converted to a huge unsigned number before the division. A sum of 7 over 2 neighbours
          // gives 3, and -7 over 2 gives -3.
          const std::int64_t mean = sum / static_cast<std::int64_t>(count);
          // The centre is widened before subtracting, so small unsigned pixels cannot wrap: mean 3
          // and centre 5 give 2.
          return static_cast<double>(std::llabs(mean - static_cast<std::int64_t>(centre)));
        }
        else
        {
          // No truncation happens here: a sum of 7 over 2 gives 3.5, so a centre of 5 yields 1.5
          // where integer pixels yield 2.
          const T mean = sum / static_cast<T>(count);
          return static_cast<double>(std::abs(mean - centre));
        }
      }
    } // namespace greyleveldifference

    template <typename TImageType, typename THistogramFrequencyContainer>
    EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter()
      : m_LowerBound(1), m_UpperBound(1), m_DifferenceSums(DefaultBinsPerAxis, 0.0)
    {
      // The mask is left out of the required inputs; GenerateData checks for it and throws its own
      // message.
      this->SetNumberOfRequiredInputs(1);
      this->SetNumberOfRequiredOutputs(1);
      for (unsigned int i = 0; i < 2; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));
      // These are starting values only. The setters change m_Min and m_Max alone, and each run
      // copies them into the bounds again.
      m_LowerBound[0] = static_cast<double>(m_Min);
      m_UpperBound[0] = static_cast<double>(m_Max);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetOffsets(OffsetVector *offsets)
    {
      // This is a pointer comparison. AddOffsets and SetOffset pass a new container on each call,
      // so they mark the filter as modified even when the offsets are the same as before.
      if (m_Offsets != offsets)
      {
        m_Offsets = offsets;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      AddOffsets(std::vector<OffsetType> offsets)
    {
      // A new container leaves one that a caller shared through SetOffsets untouched.
      auto container = OffsetVector::New();
      for (const OffsetType &offset : offsets)
      {
        container->push_back(offset);
        // The sign of the last non-zero component; the zero offset stays as it is.
        OffsetType forward = offset;
        // The walk goes from the last axis down and is decided by the first non-zero component it
        // meets. In 2D, (1, -1) ends in -1 and is followed by (-1, 1), while (-1, 1) is followed
        // by itself. The index is signed so that the loop can end below 0.
        for (int d = static_cast<int>(ImageDimension) - 1; d >= 0; --d)
        {
          if (offset[d] == 0)
            continue;
          if (offset[d] < 0)
            for (unsigned int k = 0; k < ImageDimension; ++k)
              forward[k] = -offset[k];
          break;
        }
        // Repeated entries count twice in both sum and divisor. With (1, 0) alone and a neighbour
        // of 7, the sum is 14 over 2 entries and the mean stays 7. With (-1, 0) the neighbours on
        // both sides are averaged.
        container->push_back(forward);
      }
      SetOffsets(container);
      // The count is read from m_Offsets, so logging has to follow SetOffsets.
      LogOffsetCount();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetOffset(OffsetType offset)
    {
      auto container = OffsetVector::New();
      container->push_back(offset);
      SetOffsets(container);
      LogOffsetCount();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType,
                                                                           THistogramFrequencyContainer>::LogOffsetCount()
      const
    {
      // The container is dereferenced without a test; both callers install one just before.
      quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter")
        << "We now have " << m_Offsets->CastToSTLConstContainer().size() << " offsets in matrixgenerator";
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetPixelValueMinMax(PixelType min, PixelType max)
    {
      // The new limits reach the histogram only at the next run, which Modified makes happen on
      // the next Update.
      if (!(m_Min == min) || !(m_Max == max))
      {
        m_Min = min;
        m_Max = max;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetDistanceValueMinMax(RealType min, RealType max)
    {
      if (!(m_MinDistance == min) || !(m_MaxDistance == max))
      {
        m_MinDistance = min;
        m_MaxDistance = max;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetInsidePixelValue(PixelType value)
    {
      // A NaN on either side counts as a change.
      if (!(m_InsidePixelValue == value))
      {
        m_InsidePixelValue = value;
        this->Modified();
      }
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetInput(const ImageType *image)
    {
      this->ProcessObject::SetNthInput(0, const_cast<ImageType *>(image));
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      SetMaskImage(const ImageType *mask)
    {
      this->ProcessObject::SetNthInput(1, const_cast<ImageType *>(mask));
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType,
                                                                           THistogramFrequencyContainer>::GetInput() const
      -> const ImageType *
    {
      // The cast is checked in debug builds only; in release builds the input is assumed to have
      // the right image type, which the typed SetInput provides.
      return itkDynamicCastInDebugMode<const ImageType *>(this->GetPrimaryInput());
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType,
                                                                           THistogramFrequencyContainer>::GetMaskImage() const
      -> const ImageType *
    {
      // With no mask set this gives null instead of asking for an input that is not there, and
      // GenerateData turns the null into an exception.
      if (this->GetNumberOfInputs() < 2)
        return nullptr;
      return itkDynamicCastInDebugMode<const ImageType *>(this->ProcessObject::GetInput(1));
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType,
                                                                           THistogramFrequencyContainer>::GetOutput() const
      -> const HistogramType *
    {
      return static_cast<const HistogramType *>(this->ProcessObject::GetOutput(0));
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    typename ProcessObject::DataObjectPointer
    EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      MakeOutput(DataObjectPointerArraySizeType)
    {
      auto histogram = HistogramType::New();
      // The histogram's measurement vectors have a length set at run time, so it is fixed to one
      // component here, for the grey level.
      histogram->SetMeasurementVectorSize(1);
      return histogram.GetPointer();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType,
                                                                           THistogramFrequencyContainer>::GenerateData()
    {
      using namespace greyleveldifference;
      auto *output = static_cast<HistogramType *>(this->ProcessObject::GetOutput(0));
      const ImageType *input = this->GetInput();
      const ImageType *mask = this->GetMaskImage();

      if (mask == nullptr)
        itkExceptionMacro("A mask image is needed.");
      if (m_Offsets.IsNull() || m_Offsets->CastToSTLConstContainer().empty())
        itkExceptionMacro("At least one offset is needed.");
      if (m_NumberOfBinsPerAxis == 0)
        itkExceptionMacro("The number of grey-level bins must be at least 1.");
      // Image and mask are matched by voxel index over this region; their origins and spacings are
      // not compared. The voxel loop reads neighbours straight from the buffers, so both must hold
      // the whole region in memory. Their buffers may still differ in start and size.
      const RegionType region = input->GetRequestedRegion();
      if (!input->GetBufferedRegion().IsInside(region))
        itkExceptionMacro("The image holds only part of its requested region " << region << " in memory");
      if (!mask->GetBufferedRegion().IsInside(region))
        itkExceptionMacro("The mask (buffered region " << mask->GetBufferedRegion()
                                                       << ") does not cover the image's requested region " << region);

      // Fresh tables for every run.
      m_LowerBound[0] = static_cast<double>(m_Min);
      m_UpperBound[0] = static_cast<double>(m_Max);
      typename HistogramType::SizeType size(1);
      size[0] = m_NumberOfBinsPerAxis;
      output->SetMeasurementVectorSize(1);
      output->Initialize(size, m_LowerBound, m_UpperBound);
      // The sums are rebuilt in place, so a reference obtained from GetDifferenceSums shows the
      // new run's values, and its length follows the current bin count.
      m_DifferenceSums.assign(m_NumberOfBinsPerAxis, 0.0);
      std::vector<std::uint64_t> counts(m_NumberOfBinsPerAxis, 0);

      // Each offset as a step in the image's and in the mask's buffer; how far the offsets reach
      // along each axis, so that voxels far enough from the region's border skip the bounds tests.
      const std::vector<OffsetType> &offsets = m_Offsets->CastToSTLConstContainer();
      const std::size_t offsetCount = offsets.size();
      // The steps start at 0 and add up axis by axis. In a 2D image buffer 10 voxels wide, offset
      // (1, -1) becomes 1 - 10 = -9; in a mask buffer 12 wide it becomes -11, hence two separate
      // lists.
      std::vector<OffsetValueType> imageSteps(offsetCount), maskSteps(offsetCount);
      OffsetValueType reach[ImageDimension] = {};
      for (std::size_t k = 0; k < offsetCount; ++k)
      {
        for (unsigned int d = 0; d < ImageDimension; ++d)
        {
          imageSteps[k] += offsets[k][d] * input->GetOffsetTable()[d];
          maskSteps[k] += offsets[k][d] * mask->GetOffsetTable()[d];
          // The largest distance per axis is kept regardless of direction: offsets (1, 0) and (-2,
          // 1) give a reach of 2 and 1.
          reach[d] = std::max<OffsetValueType>(reach[d], std::abs(offsets[k][d]));
        }
      }
      const IndexType first = region.GetIndex();
      // The upper index is the last voxel inside the region, not one past it, so the bounds tests
      // below include it.
      const IndexType last = region.GetUpperIndex();
      const PixelType *imageBuffer = input->GetBufferPointer();
      const PixelType *maskBuffer = mask->GetBufferPointer();

      MeasurementVectorType measurement(1);
      typename HistogramType::IndexType bin(1);
      // Both iterators cover the same region in the same order and advance together in the loop
      // header, so the continue statements below cannot put them out of step.
      ImageRegionConstIterator<ImageType> maskIt(mask, region);
      for (ImageRegionConstIteratorWithIndex<ImageType> it(input, region); !it.IsAtEnd(); ++it, ++maskIt)
      {
        const PixelType centre = it.Get();
        if (!IsInsideMask(maskIt.Get()) || IsNaN(centre) || IsInfinite(centre))
          continue;
        const IndexType p = it.GetIndex();
        // An interior voxel has all its neighbours within the region. With indices 0 to 9 on an
        // axis and a reach of 1, these are 1 to 8; voxels 0 and 9 take the slower tests.
        bool interior = true;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          interior = interior && p[d] - first[d] >= reach[d] && last[d] - p[d] >= reach[d];

        // These positions count from the start of each buffered region, which matches the buffer
        // pointers they are added to.
        const OffsetValueType imageAt = input->ComputeOffset(p);
        const OffsetValueType maskAt = mask->ComputeOffset(p);
        SumType<PixelType> sum = 0;
        bool counted = true;
        // One unusable neighbour ends the loop and drops the voxel altogether; no mean is formed
        // from the remaining ones.
        for (std::size_t k = 0; k < offsetCount && counted; ++k)
        {
          if (!interior)
          {
            // This test works on indices and must come before the buffer is read, since a step
            // alone can land in another row. In a row of 10, voxel (9, 0) plus (1, 0) would reach
            // buffer position 10, which is voxel (0, 1).
            for (unsigned int d = 0; d < ImageDimension; ++d)
            {
              const IndexValueType q = p[d] + offsets[k][d];
              counted = counted && q >= first[d] && q <= last[d];
            }
            if (!counted)
              break;
          }
          const PixelType neighbour = imageBuffer[imageAt + imageSteps[k]];
          counted = IsInsideMask(maskBuffer[maskAt + maskSteps[k]]) && !IsNaN(neighbour);
          // The value is added even if it has just been rejected; that does no harm, because the
          // sum is thrown away whenever counted is false.
          sum += neighbour;
        }
        if (!counted)
          continue;

        measurement[0] = static_cast<MeasurementType>(centre);
        // The lookup fails for a value that lies in no bin, and leaving here keeps counts and sums
        // in agreement.
        if (!output->GetIndex(measurement, bin))
          continue;
        ++counts[bin[0]];
        // Dividing by offsetCount is right because all neighbours were added by this point. With 4
        // bins from 0 to 8, an integer centre of 5 falls in bin 2; neighbours 7 and 8 have mean 7,
        // so 2 is added to that bin.
        m_DifferenceSums[bin[0]] += AbsoluteDifference<PixelType>(sum, offsetCount, centre);
      }
      // With a single axis the histogram's linear identifier equals the bin index. Bins without
      // voxels are written as 0 too.
      for (std::size_t b = 0; b < counts.size(); ++b)
        output->SetFrequency(b, counts[b]);
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<TImageType, THistogramFrequencyContainer>::
      PrintSelf(std::ostream &os, Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      // The list is shown by its address, so printing also works before any offsets have been set.
      os << indent << "Offsets: " << m_Offsets.GetPointer() << std::endl;
      os << indent << "Min: " << m_Min << std::endl;
      os << indent << "Max: " << m_Max << std::endl;
      os << indent << "Min distance: " << m_MinDistance << std::endl;
      os << indent << "Max distance: " << m_MaxDistance << std::endl;
      os << indent << "NumberOfBinsPerAxis: " << m_NumberOfBinsPerAxis << std::endl;
      os << indent << "InsidePixelValue: " << m_InsidePixelValue << std::endl;
    }
  } // namespace Statistics
} // namespace itk

#endif
