// The two-image step for a first image of pixel type short.
#include "vexoarithmeticbinarykernel.hxx"

VEXO_ARITHMETIC_BINARY_INSTANCES(short)
