#ifndef itknullvectorawarelinearinterpolateimagefunction_h
#define itknullvectorawarelinearinterpolateimagefunction_h

#include <itkVectorLinearInterpolateImageFunction.h>

#include <limits>

namespace itk
{
  namespace orv
  {
    /** \class NULLVectorAwareLinearInterpolateImageFunction
     * \brief Linear interpolation of a vector image that never blends a marker value.
     *
     * A field may mark places without a valid vector by holding the null vector there. When
     * UseNullVector is on, an evaluation that would give such a pixel a non-zero weight returns the
     * null vector itself instead of an average of the marker and real vectors. Otherwise the result is
     * that of ITK's VectorLinearInterpolateImageFunction. The two members are set directly and do not
     * mark the object modified.
     */
    template <class TInputImage, class TCoordRep = double>
    class ITK_TEMPLATE_EXPORT NULLVectorAwareLinearInterpolateImageFunction
      : public VectorLinearInterpolateImageFunction<TInputImage, TCoordRep>
    {
    public:
      ITK_DISALLOW_COPY_AND_MOVE(NULLVectorAwareLinearInterpolateImageFunction);

      using Self = NULLVectorAwareLinearInterpolateImageFunction;
      using Superclass = VectorLinearInterpolateImageFunction<TInputImage, TCoordRep>;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(NULLVectorAwareLinearInterpolateImageFunction, VectorLinearInterpolateImageFunction);

      using InputImageType = typename Superclass::InputImageType;
      using PixelType = typename Superclass::PixelType;
      using IndexType = typename Superclass::IndexType;
      using ContinuousIndexType = typename Superclass::ContinuousIndexType;
      using OutputType = typename Superclass::OutputType;
      using NullVectorType = PixelType;

      static constexpr unsigned int ImageDimension = Superclass::ImageDimension;
      static constexpr unsigned int Dimension = Superclass::Dimension;

      OutputType EvaluateAtContinuousIndex(const ContinuousIndexType &index) const override;

      /** Whether field values equal to NullVector are markers. On after New(). */
      bool UseNullVector = true;
      /** The marker; every component the lowest finite double after New(), which no ordinary field
       *  value matches. */
      NullVectorType NullVector = DefaultNullVector();

    protected:
      NULLVectorAwareLinearInterpolateImageFunction() = default;
      ~NULLVectorAwareLinearInterpolateImageFunction() override = default;

    private:
      static NullVectorType DefaultNullVector()
      {
        NullVectorType vector;
        vector.Fill(std::numeric_limits<typename NullVectorType::ValueType>::lowest());
        return vector;
      }
    };
  } // namespace orv
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itknullvectorawarelinearinterpolateimagefunction.hxx"
#endif

#endif
