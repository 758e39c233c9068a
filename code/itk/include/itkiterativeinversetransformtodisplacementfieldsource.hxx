/*
 * Computes, for each point x of a regular grid, the point m that a transform T maps onto x, and
 * stores m - x. GenerateData samples the negative displacement x - T(x), warps it by itself to get
 * a first guess in the output image, then lets threads refine separate regions of that image
 * through RefineRegion. The output is thus both the input and the result of the search, and has to
 * be allocated and filled with the guess before the threads start.
 */
#ifndef itkiterativeinversetransformtodisplacementfieldsource_hxx
#define itkiterativeinversetransformtodisplacementfieldsource_hxx

#include "itkiterativeinversetransformtodisplacementfieldsource.h"

#include <itkImageRegionIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>
#include <itkTimeProbe.h>
#include <itkTotalProgressReporter.h>
#include <itkVectorLinearInterpolateImageFunction.h>
#include <itkWarpVectorImageFilter.h>

#include <sstream>

namespace itk
{
  namespace orv
  {
    // Without further settings the grid has 64 pixels per axis at unit spacing, starts at the
    // origin and is aligned with the axes. The transform has no default and must be set.
    template <class TOutputImage, class TCoordRep>
    IterativeInverseTransformToDisplacementFieldSource<TOutputImage, TCoordRep>::IterativeInverseTransformToDisplacementFieldSource()
    {
      m_Size.Fill(64);
      m_OutputSpacing.Fill(1.0);
      m_OutputOrigin.Fill(0.0);
      m_OutputDirection.SetIdentity();
    }

    // There is no input image to copy a geometry from, so the grid comes from the members. The
    // pipeline calls this before GenerateData, which lets downstream filters know the extent
    // without computing a pixel.
    template <class TOutputImage, class TCoordRep>
    void IterativeInverseTransformToDisplacementFieldSource<TOutputImage, TCoordRep>::GenerateOutputInformation()
    {
      OutputImageType *output = this->GetOutput();
      if (output == nullptr)
        return;
      OutputImageRegionType region;
      region.SetSize(m_Size);
      output->SetLargestPossibleRegion(region);
      output->SetSpacing(m_OutputSpacing);
      output->SetOrigin(m_OutputOrigin);
      output->SetDirection(m_OutputDirection);
    }

    template <class TOutputImage, class TCoordRep>
    void IterativeInverseTransformToDisplacementFieldSource<TOutputImage, TCoordRep>::GenerateData()
    {
      TimeProbe time;
      time.Start();

      if (m_Transform.IsNull())
      {
        std::ostringstream description;
        description << "itk::ERROR: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this) << "): \n Transform is missing.";
        throw ExceptionObject(__FILE__, __LINE__, description.str(), "unknown");
      }

      OutputImageRegionType region;
      region.SetSize(m_Size);

      // The negative forward displacement x - T(x).
      auto negativeField = OutputImageType::New();
      negativeField->SetRegions(region);
      negativeField->SetSpacing(m_OutputSpacing);
      negativeField->SetOrigin(m_OutputOrigin);
      negativeField->SetDirection(m_OutputDirection);
      negativeField->Allocate();
      for (ImageRegionIteratorWithIndex<OutputImageType> it(negativeField, region); !it.IsAtEnd(); ++it)
      {
        typename OutputImageType::PointType point;
        negativeField->TransformIndexToPhysicalPoint(it.GetIndex(), point);
        const typename TransformType::OutputPointType mapped = m_Transform->TransformPoint(point);
        PixelType value;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          value[d] = -1.0 * (mapped[d] - point[d]);
        it.Set(value);
      }

      OutputImagePointer output = this->GetOutput();
      // SetRegions also sets the requested region, so the whole grid is computed even if less was
      // asked for.
      output->SetRegions(region);
      output->SetSpacing(m_OutputSpacing);
      output->SetOrigin(m_OutputOrigin);
      output->SetDirection(m_OutputDirection);
      output->Allocate();

      // First guess: the negative field warped by itself, written into this source's output.
      using WarperType = WarpVectorImageFilter<OutputImageType, OutputImageType, OutputImageType>;
      using InterpolatorType = VectorLinearInterpolateImageFunction<OutputImageType, double>;
      // With n(x) = x - T(x), the warp gives n(x + n(x)). Take T(x) = 1.1x at x = 10: n(10) = -1,
      // the lookup at 9 gives -0.9, and m = 9.1 maps to 10.01. The plain negative displacement
      // would give m = 9, which maps to 9.9, so the guess cuts the error from 0.1 to 0.01.
      auto warper = WarperType::New();
      warper->SetNumberOfWorkUnits(this->GetNumberOfWorkUnits());
      warper->SetInput(negativeField);
      warper->SetDisplacementField(negativeField);
      warper->SetInterpolator(InterpolatorType::New());
      warper->SetOutputSpacing(m_OutputSpacing);
      warper->SetOutputOrigin(m_OutputOrigin);
      warper->SetOutputDirection(m_OutputDirection);
      // Grafting makes the warper's output share the buffer allocated above, so this must follow
      // Allocate. The refinement below then finds the guess in this source's own output.
      warper->GraftOutput(output);
      warper->UpdateLargestPossibleRegion();

      if (m_NumberOfIterations == 0)
        this->GraftOutput(warper->GetOutput());
      else
      {
        MultiThreaderBase *threader = this->GetMultiThreader();
        threader->SetNumberOfWorkUnits(this->GetNumberOfWorkUnits());
        // Progress is counted per pixel by the regions themselves.
        threader->SetUpdateProgress(false);
        // The regions do not overlap, and a pixel's search reads no other pixel, so the threads
        // can write to the shared image without a lock.
        threader->template ParallelizeImageRegion<ImageDimension>(
          output->GetRequestedRegion(), [this](const OutputImageRegionType &part) { this->RefineRegion(part); }, this);
      }

      time.Stop();
      // The probe is local and was started once, so its mean is the duration of this run.
      m_Time = time.GetMean();
    }

    // Runs a search along the axes around the guess for each pixel. GenerateData has already
    // checked that the transform is set. With D axes and n iterations a pixel costs at most 1 + 2
    // * D * n evaluations of the transform: 31 for three axes and five iterations.
    template <class TOutputImage, class TCoordRep>
    void IterativeInverseTransformToDisplacementFieldSource<TOutputImage, TCoordRep>::RefineRegion(const OutputImageRegionType &region)
    {
      using PointType = typename TransformType::InputPointType;
      OutputImageType *output = this->GetOutput();
      // The total is that of the whole output and not of this region, so the pixels completed by
      // all threads add up to full progress.
      TotalProgressReporter progress(this, output->GetRequestedRegion().GetNumberOfPixels());
      const TransformType &transform = *m_Transform;

      for (ImageRegionIteratorWithIndex<OutputImageType> it(output, region); !it.IsAtEnd(); ++it)
      {
        PointType x;
        output->TransformIndexToPhysicalPoint(it.GetIndex(), x);
        const PixelType guess = it.Get();
        PointType m;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          m[d] = x[d] + guess[d];
        PointType best = m;
        // The guess sets the error to beat. A probe replaces the best only when strictly closer,
        // so the result is never worse than the guess, ties keep the earlier point and a NaN
        // distance is ignored.
        double error = transform.TransformPoint(m).EuclideanDistanceTo(x);
        // The first axis's spacing serves as the initial step on every axis.
        double step = m_OutputSpacing[0];
        bool same = false;

        for (uint32_t iteration = 0; iteration < m_NumberOfIterations; ++iteration)
        {
          // The step is halved only after an iteration that found nothing closer. Suppose T is a
          // pure shift and m is off by 0.3 on one axis, with step 1: the probes at 1.3 and -0.7
          // fail, the step becomes 0.5 and -0.2 is taken. At 0.5 nothing more is gained, and at
          // 0.25 the offset becomes 0.05.
          if (same)
            step *= 0.5;
          // All probes of an iteration lie around the same centre; the best is taken at its end.
          for (unsigned int k = 0; k < ImageDimension; ++k)
          {
            m[k] += step;
            double distance = transform.TransformPoint(m).EuclideanDistanceTo(x);
            if (distance < error)
            {
              error = distance;
              best = m;
            }
            // From one step above the centre, two steps back reach one step below it. The addition
            // after the second probe returns to the centre before the next axis is tried.
            m[k] -= 2.0 * step;
            distance = transform.TransformPoint(m).EuclideanDistanceTo(x);
            if (distance < error)
            {
              error = distance;
              best = m;
            }
            m[k] += step;
          }
          // If the best point still equals the centre, no probe was taken and the next iteration
          // uses a finer step.
          same = true;
          for (unsigned int d = 0; d < ImageDimension; ++d)
            if (!(best[d] == m[d]))
              same = false;
          m = best;
          // The comparison is strict, so the default stop value of 0 never ends the loop early and
          // all iterations run.
          if (error < m_StopValue)
            break;
        }

        PixelType value;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          value[d] = m[d] - x[d];
        it.Set(value);
        progress.CompletedPixel();
      }
    }

    // The elapsed time reads 0 until a run of GenerateData has completed.
    template <class TOutputImage, class TCoordRep>
    void IterativeInverseTransformToDisplacementFieldSource<TOutputImage, TCoordRep>::PrintSelf(std::ostream &os, Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "Number of iterations: " << m_NumberOfIterations << std::endl;
      os << indent << "Stop value:           " << m_StopValue << " mm" << std::endl;
      os << indent << "Elapsed time:         " << m_Time << " sec" << std::endl;
      os << indent << "Output spacing:       " << m_OutputSpacing << std::endl;
      os << indent << "Output size:          " << m_Size << std::endl;
      os << indent << "Output origin:        " << m_OutputOrigin << std::endl;
      os << indent << "Output direction:     ";
      for (unsigned int row = 0; row < ImageDimension; ++row)
      {
        for (unsigned int column = 0; column < ImageDimension; ++column)
          os << (column > 0 ? " " : "") << m_OutputDirection[row][column];
        os << std::endl;
      }
      os << indent << "Transform:            ";
      if (m_Transform.IsNotNull())
        m_Transform->Print(os);
      else
        os << "(null)";
      os << std::endl << std::endl;
    }
  } // namespace orv
} // namespace itk

#endif
