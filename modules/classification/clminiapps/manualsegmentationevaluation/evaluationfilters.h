/*
 * Fixes the pixel types and the dimension of four ITK-style filter templates under short aliases,
 * then declares those same instances as compiled elsewhere, so that code including the header can
 * use them without instantiating the templates itself.
 */
#ifndef EVALUATIONFILTERS_H
#define EVALUATIONFILTERS_H

// The four feature filters of the evaluation program, for 3-D double images and short masks. Their
// instances are compiled once, in evaluationfilters*.cpp.

#include <itkImage.h>

#include "itkhessianmatrixeigenvalueimagefilter.h"
#include "itklinehistogrambasedmassimagefilter.h"
#include "itkneighborhoodfunctorimagefilter.h"
#include "itkstructuretensoreigenvalueimagefilter.h"

namespace evaluation
{
  using DoubleImage = itk::Image<double, 3>;
  using ShortImage = itk::Image<short, 3>;
  using FirstOrderStatistics = itk::Functor::NeighborhoodFirstOrderStatistics<
    itk::ConstNeighborhoodIterator<DoubleImage, itk::ZeroFluxNeumannBoundaryCondition<DoubleImage>>, double>;

  using NeighborhoodStatisticsFilter = itk::NeighborhoodFunctorImageFilter<DoubleImage, DoubleImage, FirstOrderStatistics>;
  using HessianEigenvalueFilter = itk::HessianMatrixEigenvalueImageFilter<DoubleImage, DoubleImage, ShortImage>;
  using StructureTensorEigenvalueFilter = itk::StructureTensorEigenvalueImageFilter<DoubleImage, DoubleImage, ShortImage>;
  using LineMassFilter = itk::LineHistogramBasedMassImageFilter<DoubleImage, DoubleImage, ShortImage>;
} // namespace evaluation

// These declarations suppress implicit instantiation, so the program links only if a source file
// holds the matching explicit definition. The arguments must stay the same as in the aliases
// above: an alias changed alone names another type, which no declaration here covers. They stand
// outside the evaluation namespace because the templates belong to itk.
extern template class itk::NeighborhoodFunctorImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::FirstOrderStatistics>;
extern template class itk::HessianMatrixEigenvalueImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;
extern template class itk::StructureTensorEigenvalueImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;
extern template class itk::LineHistogramBasedMassImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;

#endif
