// The slice-wise eigenvalue filters (vigra's convolutions), apart from the ITK-only filters so that
// the two compile in parallel.
#include "evaluationfilters.h"

template class itk::HessianMatrixEigenvalueImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;
template class itk::StructureTensorEigenvalueImageFilter<evaluation::DoubleImage, evaluation::DoubleImage, evaluation::ShortImage>;
