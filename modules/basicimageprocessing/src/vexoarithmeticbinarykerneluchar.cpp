// The two-image step for a first image of pixel type unsigned char.
#include "vexoarithmeticbinarykernel.hxx"

VEXO_ARITHMETIC_BINARY_INSTANCES(unsigned char)
