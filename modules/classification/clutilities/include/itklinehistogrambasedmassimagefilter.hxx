#ifndef itklinehistogrambasedmassimagefilter_hxx
#define itklinehistogrambasedmassimagefilter_hxx

#include "itklinehistogrambasedmassimagefilter.h"

#include <itkBinaryContourImageFilter.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMath.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace itk
{
  template <class TInputImage, class TOutputImage, class TMaskImage>
  void LineHistogramBasedMassImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    if (auto *input = const_cast<TInputImage *>(this->GetInput()))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void LineHistogramBasedMassImageFilter<TInputImage, TOutputImage, TMaskImage>::EnlargeOutputRequestedRegion(DataObject *output)
  {
    Superclass::EnlargeOutputRequestedRegion(output);
    output->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void LineHistogramBasedMassImageFilter<TInputImage, TOutputImage, TMaskImage>::MakeContour()
  {
    const auto region = m_BinaryMask->GetLargestPossibleRegion();
    const auto size = region.GetSize();
    auto interior = ContourImageType::New();
    interior->SetRegions(region);
    interior->SetSpacing(m_BinaryMask->GetSpacing());
    interior->SetOrigin(m_BinaryMask->GetOrigin());
    interior->SetDirection(m_BinaryMask->GetDirection());
    interior->Allocate(true);
    // Object voxels on a face of the image have no outside neighbour there: they are left out.
    for (ImageRegionConstIteratorWithIndex<TMaskImage> it(m_BinaryMask, region); !it.IsAtEnd(); ++it)
    {
      if (it.Get() == 0)
        continue;
      const auto index = it.GetIndex();
      bool inside = true;
      for (unsigned int d = 0; d < 3; ++d)
        inside = inside && index[d] != region.GetIndex(d) && index[d] != region.GetIndex(d) + static_cast<IndexValueType>(size[d]) - 1;
      if (inside)
        interior->SetPixel(index, 1);
    }
    auto contour = BinaryContourImageFilter<ContourImageType, ContourImageType>::New();
    contour->SetInput(interior);
    contour->SetBackgroundValue(0);
    contour->SetForegroundValue(1);
    contour->FullyConnectedOn();
    contour->Update();
    m_BinaryContour = contour->GetOutput();
    if (m_BinaryContour.IsNull())
      itkExceptionMacro(<< NoContourText);
    m_BinaryContour->DisconnectPipeline();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void LineHistogramBasedMassImageFilter<TInputImage, TOutputImage, TMaskImage>::ComputeCenterOfMass()
  {
    double sum[3] = {0.0, 0.0, 0.0};
    double count = 0.0;
    for (ImageRegionConstIteratorWithIndex<TMaskImage> it(m_BinaryMask, m_BinaryMask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      if (it.Get() == 0)
        continue;
      typename TMaskImage::PointType point;
      m_BinaryMask->TransformIndexToPhysicalPoint(it.GetIndex(), point);
      for (unsigned int d = 0; d < 3; ++d)
        sum[d] += point[d];
      count += 1.0;
    }
    m_CenterOfMass.set_size(3);
    for (unsigned int d = 0; d < 3; ++d)
      m_CenterOfMass[d] = sum[d] / count;
    // An empty mask has no centre (0 / 0); a centre at the world origin is a valid one.
    if (!(std::isfinite(m_CenterOfMass[0]) && std::isfinite(m_CenterOfMass[1]) && std::isfinite(m_CenterOfMass[2])))
      itkExceptionMacro(<< CorruptCentreText);
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void LineHistogramBasedMassImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateData()
  {
    const TInputImage *input = this->GetInput();
    if (m_BinaryMask.IsNull())
      itkExceptionMacro(<< NoMaskText);
    const auto region = input->GetLargestPossibleRegion();
    // Contour voxels, found on the mask's grid, index the input: the regions must be the same.
    if (m_BinaryMask->GetLargestPossibleRegion() != region)
      itkExceptionMacro(<< MaskSizeText << m_BinaryMask->GetLargestPossibleRegion().GetSize() << ", input " << region.GetSize());
    if (m_BinaryMask->GetBufferedRegion() != m_BinaryMask->GetLargestPossibleRegion() || input->GetBufferedRegion() != region)
      itkExceptionMacro(<< "The input and the mask must hold their whole regions in memory");
    // Made anew at every update: a contour kept from an earlier mask would draw that mask's lines.
    this->MakeContour();
    this->ComputeCenterOfMass();

    TOutputImage *output = this->GetOutput();
    output->SetBufferedRegion(output->GetRequestedRegion());
    output->Allocate();
    // Allocate(true) keeps an earlier update's buffer as it was; voxels no line reaches must be 0.
    output->FillBuffer(0);

    using IndexType = typename TInputImage::IndexType;
    std::vector<IndexType> contourVoxels;
    for (ImageRegionConstIteratorWithIndex<ContourImageType> it(m_BinaryContour, m_BinaryContour->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      if (it.Get() != 0)
        contourVoxels.push_back(it.GetIndex());

    typename TInputImage::PointType centre;
    for (unsigned int d = 0; d < 3; ++d)
      centre[d] = m_CenterOfMass[d];
    const auto roundedIndex = [&](const typename TInputImage::PointType &point) {
      ContinuousIndex<double, 3> continuous;
      input->TransformPhysicalPointToContinuousIndex(point, continuous);
      IndexType index;
      for (unsigned int d = 0; d < 3; ++d)
        index[d] = Math::RoundHalfIntegerUp<IndexValueType>(continuous[d]);
      return index;
    };
    const IndexType start = roundedIndex(centre);
    if (!region.IsInside(start))
      itkExceptionMacro(<< "The centre of mass lies outside the input image");
    ContinuousIndex<double, 3> centreIndex;
    input->TransformPhysicalPointToContinuousIndex(centre, centreIndex);

    std::vector<IndexType> visited;
    for (auto c = contourVoxels.rbegin(); c != contourVoxels.rend(); ++c)
    {
      typename TInputImage::PointType target;
      input->TransformIndexToPhysicalPoint(*c, target);
      Vector<double, 3> direction = target - centre;
      const double distance = direction.GetNorm();
      if (distance > 0.0)
        direction /= distance;
      // The continuous index moves by `slope` per world unit along the line.
      ContinuousIndex<double, 3> ahead;
      input->TransformPhysicalPointToContinuousIndex(centre + direction, ahead);
      double slope[3];
      for (unsigned int d = 0; d < 3; ++d)
        slope[d] = ahead[d] - centreIndex[d];

      // The walk is at t = steps * StepLength; it ends with the target once t passes its distance by
      // a step (a walk with steps longer than a voxel can miss it), or where it would leave the image.
      const double lastStep = (distance + StepLength) / StepLength;
      double steps = 1.0;
      double sum = 0.0;
      visited.clear();
      IndexType p = start;
      while (true)
      {
        visited.push_back(p);
        sum += static_cast<double>(input->GetPixel(p));
        if (p == *c)
          break;
        // No rounded coordinate changes before the first half-voxel boundary ahead: the steps up to
        // one before it are skipped (large spacings would otherwise take many steps per voxel).
        double boundary = std::numeric_limits<double>::infinity();
        for (unsigned int d = 0; d < 3; ++d)
        {
          if (slope[d] > 0.0)
            boundary = std::min(boundary, (p[d] + 0.5 - centreIndex[d]) / slope[d]);
          else if (slope[d] < 0.0)
            boundary = std::min(boundary, (p[d] - 0.5 - centreIndex[d]) / slope[d]);
        }
        steps = std::max(steps, std::min(std::floor(boundary / StepLength) - 1.0, std::floor(lastStep)));
        IndexType q = p;
        while (q == p)
        {
          if (steps * StepLength > distance + StepLength)
          {
            q = *c;
            break;
          }
          q = roundedIndex(centre + direction * (steps * StepLength));
          steps += 1.0;
          if (!region.IsInside(q))
            q = *c;
        }
        p = q;
      }
      const double value = sum / (steps * StepLength);
      for (const IndexType &index : visited)
        output->SetPixel(index, static_cast<typename TOutputImage::PixelType>(value));
    }
  }
} // namespace itk

#endif
