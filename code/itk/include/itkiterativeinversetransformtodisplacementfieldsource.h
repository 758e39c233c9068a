#ifndef itkiterativeinversetransformtodisplacementfieldsource_h
#define itkiterativeinversetransformtodisplacementfieldsource_h

#include <itkImageSource.h>
#include <itkMatrix.h>
#include <itkPoint.h>
#include <itkSize.h>
#include <itkTransform.h>
#include <itkVector.h>

namespace itk
{
  namespace orv
  {
    /** \class IterativeInverseTransformToDisplacementFieldSource
     * \brief The displacement field of the inverse of a transform, on a regular grid.
     *
     * For transforms without an analytic inverse. The scheme is that of
     * IterativeInverseDisplacementFieldImageFilter, with the transform evaluated exactly instead of
     * a sampled field: the first guess is the negative forward displacement warped by itself, then
     * each grid point x is refined by a local search with step halving that minimises
     * |T(m) - x|. Each pixel holds m - x: the inverse of x is x plus the pixel.
     *
     * The search of each pixel is independent of every other, so it runs on the source's threads
     * (one work unit gives the sequential order; any number gives the same bits). The transform is
     * only read and must be safe to evaluate from several threads, as ITK's transforms are.
     */
    template <class TOutputImage, class TCoordRep = double>
    class ITK_TEMPLATE_EXPORT IterativeInverseTransformToDisplacementFieldSource : public ImageSource<TOutputImage>
    {
    public:
      ITK_DISALLOW_COPY_AND_MOVE(IterativeInverseTransformToDisplacementFieldSource);

      using Self = IterativeInverseTransformToDisplacementFieldSource;
      using Superclass = ImageSource<TOutputImage>;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(IterativeInverseTransformToDisplacementFieldSource, ImageSource);

      static constexpr unsigned int ImageDimension = TOutputImage::ImageDimension;

      using OutputImageType = TOutputImage;
      using OutputImagePointer = typename OutputImageType::Pointer;
      using OutputImageRegionType = typename OutputImageType::RegionType;
      using PixelType = typename OutputImageType::PixelType;
      using TransformType = Transform<TCoordRep, ImageDimension, ImageDimension>;
      using TransformConstPointer = typename TransformType::ConstPointer;
      using SizeType = Size<ImageDimension>;
      using SpacingType = typename OutputImageType::SpacingType;
      using OriginPointType = typename OutputImageType::PointType;
      using DirectionType = typename OutputImageType::DirectionType;

      itkSetMacro(NumberOfIterations, uint32_t);
      itkGetConstMacro(NumberOfIterations, uint32_t);
      /** A pixel stops after the first iteration that leaves its error (mm) below this value. */
      itkSetMacro(StopValue, double);
      itkGetConstMacro(StopValue, double);
      itkSetConstObjectMacro(Transform, TransformType);
      itkGetConstObjectMacro(Transform, TransformType);
      itkSetMacro(Size, SizeType);
      itkGetConstReferenceMacro(Size, SizeType);
      itkSetMacro(OutputSpacing, SpacingType);
      itkGetConstReferenceMacro(OutputSpacing, SpacingType);
      itkSetMacro(OutputOrigin, OriginPointType);
      itkGetConstReferenceMacro(OutputOrigin, OriginPointType);
      itkSetMacro(OutputDirection, DirectionType);
      itkGetConstReferenceMacro(OutputDirection, DirectionType);

    protected:
      IterativeInverseTransformToDisplacementFieldSource();
      ~IterativeInverseTransformToDisplacementFieldSource() override = default;

      void GenerateOutputInformation() override;
      void GenerateData() override;
      void PrintSelf(std::ostream &os, Indent indent) const override;

    private:
      /** The search of the pixels of one region of the output, which holds the first guess. */
      void RefineRegion(const OutputImageRegionType &region);

      uint32_t m_NumberOfIterations = 5;
      double m_StopValue = 0.0;
      double m_Time = 0.0;
      TransformConstPointer m_Transform;
      SizeType m_Size;
      SpacingType m_OutputSpacing;
      OriginPointType m_OutputOrigin;
      DirectionType m_OutputDirection;
    };
  } // namespace orv
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkiterativeinversetransformtodisplacementfieldsource.hxx"
#endif

#endif
