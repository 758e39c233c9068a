/*
 * Combines two ITK images of equal dimension voxel by voxel and leaves the outcome in m_Result.
 * ApplyBinaryOperation reads m_Operation and m_AsDouble, which must be set beforehand, and chooses
 * the output type; RunBinaryFilter then builds the matching filter and has StoreFilterOutput run
 * it. The macros at the end generate the instances for one first pixel type.
 */
#ifndef VEXOARITHMETICBINARYKERNEL_HXX
#define VEXOARITHMETICBINARYKERNEL_HXX

// The two-image step. Included only by the eight kernel files, one per first pixel type, so that
// its 512 filter types are compiled in parallel pieces and nowhere else.

#include <itkBinaryFunctorImageFilter.h>

#include "vexoarithmeticfunctors.h"
#include "vexoarithmetickernels.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace detail
  {
    template <typename TA, typename TB, typename TOutput, unsigned int VDimension>
    void RunBinaryFilter(const itk::Image<TA, VDimension> *imageA,
                         const itk::Image<TB, VDimension> *imageB,
                         ArithmeticOperationType code,
                         Image::Pointer &result)
    {
      using FilterType = itk::BinaryFunctorImageFilter<itk::Image<TA, VDimension>,
                                                       itk::Image<TB, VDimension>,
                                                       itk::Image<TOutput, VDimension>,
                                                       Functor::BinaryArithmetic<TA, TB, TOutput>>;
      auto filter = FilterType::New();
      filter->SetInput1(imageA);
      filter->SetInput2(imageB);
      // Has to precede StoreFilterOutput, which calls Update(): a functor left at NoOperation
      // yields 0 for each voxel.
      filter->GetFunctor().m_Operation = code;
      StoreFilterOutput(filter.GetPointer(), result);
    }
  } // namespace detail

  template <typename TA, typename TB, unsigned int VDimension>
  void NonStaticArithmeticOperation::ApplyBinaryOperation(const itk::Image<TA, VDimension> *imageA,
                                                          const itk::Image<TB, VDimension> *imageB)
  {
    // Relies on the four two-image codes being contiguous in the enum. For any other code m_Result
    // stays as it was.
    if (m_Operation < ArithmeticOperationType::Add || m_Operation > ArithmeticOperationType::Divide)
      return;
    // Without m_AsDouble the first image's type decides the output: unsigned char 200 + 100 is
    // stored as 300 - 256 = 44, as double it is 300. Likewise short 5 divided by double 2.0 gives
    // 2 instead of 2.5.
    if (m_AsDouble)
      detail::RunBinaryFilter<TA, TB, double>(imageA, imageB, m_Operation, m_Result);
    else
      detail::RunBinaryFilter<TA, TB, TA>(imageA, imageB, m_Operation, m_Result);
  }
} // namespace vexo

#define VEXO_ARITHMETIC_BINARY_INSTANCE(TA, TB, D)                                            \
  template void vexo::NonStaticArithmeticOperation::ApplyBinaryOperation<TA, TB, D>(         \
    const itk::Image<TA, D> *, const itk::Image<TB, D> *);
#define VEXO_ARITHMETIC_BINARY_INSTANCES_FOR(TA, TB) \
  VEXO_ARITHMETIC_BINARY_INSTANCE(TA, TB, 1)         \
  VEXO_ARITHMETIC_BINARY_INSTANCE(TA, TB, 2)         \
  VEXO_ARITHMETIC_BINARY_INSTANCE(TA, TB, 3)         \
  VEXO_ARITHMETIC_BINARY_INSTANCE(TA, TB, 4)
/** Every second pixel type and dimension for the first pixel type TA. */
#define VEXO_ARITHMETIC_BINARY_SECOND_TYPE(TB, TA) VEXO_ARITHMETIC_BINARY_INSTANCES_FOR(TA, TB)
// TA travels as the extra argument and arrives second, hence the swapped parameters of the helper
// macro. Eight second types in four dimensions make 32 instances per use.
#define VEXO_ARITHMETIC_BINARY_INSTANCES(TA) VEXO_FOR_SCALAR_TYPES(VEXO_ARITHMETIC_BINARY_SECOND_TYPE, TA)

#endif
