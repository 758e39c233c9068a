/*
 * Applies one arithmetic operation to every voxel of a typed image, with an optional number as the
 * second operand. The run-time `asDouble` flag chooses between two filter types fixed at compile
 * time, one writing double and one writing the input's own type. The explicit instances at the end
 * let dispatchers that see only the declaration link to the templates.
 */
#include <itkUnaryFunctorImageFilter.h>

#include "vexoarithmeticfunctors.h"
#include "vexoarithmetickernels.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    template <typename T, typename TOutput, unsigned int VDimension>
    void RunUnaryFilter(const itk::Image<T, VDimension> *image,
                        double value,
                        bool valueLeft,
                        ArithmeticOperationType code,
                        Image::Pointer &result)
    {
      using FilterType = itk::UnaryFunctorImageFilter<itk::Image<T, VDimension>,
                                                      itk::Image<TOutput, VDimension>,
                                                      Functor::UnaryArithmetic<T, TOutput>>;
      auto filter = FilterType::New();
      filter->SetInput(image);
      // Has to be a reference: a copy would take the settings and leave the filter's own functor
      // at its defaults. They are complete before the filter is handed to StoreFilterOutput.
      auto &functor = filter->GetFunctor();
      functor.m_Operation = code;
      functor.m_ValueLeft = valueLeft;
      functor.m_Value = value;
      StoreFilterOutput(filter.GetPointer(), result);
    }
  } // namespace

  template <typename T, unsigned int VDimension>
  void ApplyUnaryOperation(const itk::Image<T, VDimension> *image,
                           double value,
                           bool valueLeft,
                           bool asDouble,
                           ArithmeticOperationType code,
                           Image::Pointer &result)
  {
    // Relies on the enumerators for one-image operations lying together from AddValue to Log10.
    // Any other code returns with `result` untouched.
    if (code < ArithmeticOperationType::AddValue || code > ArithmeticOperationType::Log10)
      return;
    if (asDouble)
      RunUnaryFilter<T, double>(image, value, valueLeft, code, result);
    else
      RunUnaryFilter<T, T>(image, value, valueLeft, code, result);
  }
} // namespace vexo

#define VEXO_ARITHMETIC_UNARY_INSTANCE(T, D)                                                               \
  template void vexo::ApplyUnaryOperation<T, D>(                                                           \
    const itk::Image<T, D> *, double, bool, bool, vexo::ArithmeticOperationType, vexo::Image::Pointer &);
// A further dimension needs its own line here, otherwise its callers fail to link.
VEXO_FOR_SCALAR_TYPES(VEXO_ARITHMETIC_UNARY_INSTANCE, 2)
VEXO_FOR_SCALAR_TYPES(VEXO_ARITHMETIC_UNARY_INSTANCE, 3)
