// The neighbourhood statistics and line-mass filters.
#include "evaluationfilters.h"

// Explicitly instantiates both filter templates for double images, so that their code is compiled
// in this unit.
template class itk::NeighborhoodFunctorImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::FirstOrderStatistics>;
template class itk::LineHistogramBasedMassImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;
