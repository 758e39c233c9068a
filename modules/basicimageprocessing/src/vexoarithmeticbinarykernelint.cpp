// The two-image step for a first image of pixel type int.
#include "vexoarithmeticbinarykernel.hxx"

VEXO_ARITHMETIC_BINARY_INSTANCES(int)
