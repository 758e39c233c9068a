#ifndef VEXOARITHMETICOPERATION_H
#define VEXOARITHMETICOPERATION_H

#include <itkImage.h>

#include "vexocoreimage.h"

namespace vexo
{
  /** Texts of the arithmetic's errors. The empty-handle message is the function's name followed by
   *  EmptyImageHandleText; the dimension message is the prefix, the dimension and the suffix. */
  constexpr const char *EmptyImageHandleText = ": the image handle is empty";
  constexpr const char *DifferentDimensionsText =
    "Image have different dimensions. This is not supported by vexo::ArithmeticOperation";
  constexpr const char *UnsupportedDimensionPrefix = "Image Dimension of ";
  constexpr const char *UnsupportedDimensionSuffix = " is not supported";
  constexpr const char *TwoImagePixelTypeInfix = " or pixel type ";

  /** The one numbering of the library's arithmetic operations: 0 to 3 combine two images, 4 to 20
   *  work on one image (with a value for 4 to 8). A value outside 0 to 20 selects no operation. */
  enum class ArithmeticOperationType : int
  {
    NoOperation = -1,
    Add = 0,
    Subtract = 1,
    Multiply = 2,
    Divide = 3,
    AddValue = 4,
    SubValue = 5,
    MultValue = 6,
    DivValue = 7,
    PowValue = 8,
    Tan = 9,
    Atan = 10,
    Cos = 11,
    Acos = 12,
    Sin = 13,
    Asin = 14,
    Square = 15,
    Sqrt = 16,
    Abs = 17,
    Exp = 18,
    ExpNegative = 19,
    Log10 = 20
  };

  /** Voxel-wise arithmetic on toolkit images. Every function returns a new image with the geometry
   *  of its (first) input and leaves its inputs unchanged. `asDouble` makes the result's pixel type
   *  double; otherwise it is the (first) input's. Values are computed in double (two integer images
   *  excepted, see NonStaticArithmeticOperation); stored in an integer type they truncate toward
   *  zero, a value the type cannot hold becomes its nearest extreme and NaN becomes 0.
   *
   *  One-image and image-value functions take 2-D and 3-D images of the eight scalar pixel types
   *  (vexo::AccessByItkException otherwise); two-image functions take two images of one dimension
   *  from 1 to 4 and any pair of those types (see NonStaticArithmeticOperation). An empty handle is
   *  a vexo::Exception naming the function. */
  class ArithmeticOperation
  {
  public:
    static Image::Pointer Tan(Image::Pointer &image, bool asDouble);
    static Image::Pointer Atan(Image::Pointer &image, bool asDouble);
    static Image::Pointer Cos(Image::Pointer &image, bool asDouble);
    static Image::Pointer Acos(Image::Pointer &image, bool asDouble);
    static Image::Pointer Sin(Image::Pointer &image, bool asDouble);
    static Image::Pointer Asin(Image::Pointer &image, bool asDouble);
    static Image::Pointer Square(Image::Pointer &image, bool asDouble);
    static Image::Pointer Sqrt(Image::Pointer &image, bool asDouble);
    /** |x| computed in double for every pixel type: a char -128 gives 127 in char, 128 in double. */
    static Image::Pointer Abs(Image::Pointer &image, bool asDouble);
    static Image::Pointer Exp(Image::Pointer &image, bool asDouble);
    /** e to the power -x. */
    static Image::Pointer ExpNeg(Image::Pointer &image, bool asDouble);
    static Image::Pointer Log10(Image::Pointer &image, bool asDouble);

    /** Image and value, computed in double: x + value, x - value, x * value, x / value. */
    static Image::Pointer Add(Image::Pointer &image, double value, bool asDouble);
    static Image::Pointer Subtract(Image::Pointer &image, double value, bool asDouble);
    static Image::Pointer Multiply(Image::Pointer &image, double value, bool asDouble);
    static Image::Pointer Divide(Image::Pointer &image, double value, bool asDouble);
    /** Value and image: value + x, value - x, value * x, value / x. */
    static Image::Pointer Add(double value, Image::Pointer &image, bool asDouble);
    static Image::Pointer Subtract(double value, Image::Pointer &image, bool asDouble);
    static Image::Pointer Multiply(double value, Image::Pointer &image, bool asDouble);
    static Image::Pointer Divide(double value, Image::Pointer &image, bool asDouble);

    /** Two images: a + b, a - b, a * b, a / b with a from `firstImage`. */
    static Image::Pointer Add(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble);
    static Image::Pointer Subtract(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble);
    static Image::Pointer Multiply(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble);
    static Image::Pointer Divide(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble);
  };

  /** Combines two images of one dimension (1 to 4) and any pair of the eight scalar pixel types voxel
   *  by voxel. Set m_Operation (Add to Divide) and m_AsDouble, call CallExecuteTwoImageFilter, read
   *  m_Result. The result has the first image's size and geometry and its pixel type, or double.
   *
   *  Integer pairs are computed exactly in 64 bits (add, subtract and multiply modulo 2^64, divide
   *  on the exact values) and then wrapped to the output type: char 100 + 100 gives -56. Pairs with
   *  a float or double operand, and every double result, are computed in double. A divisor that is
   *  zero (or, for a floating type, almost zero by ITK's test) gives the output type's largest value.
   *
   *  A later call while m_Result holds an image re-initialises that same image. A copy, and a moved
   *  object alike, share the result image with their source. */
  class NonStaticArithmeticOperation
  {
  public:
    NonStaticArithmeticOperation() = default;
    NonStaticArithmeticOperation(const NonStaticArithmeticOperation &other) = default;
    NonStaticArithmeticOperation(NonStaticArithmeticOperation &&other);
    NonStaticArithmeticOperation &operator=(const NonStaticArithmeticOperation &other) = default;
    NonStaticArithmeticOperation &operator=(NonStaticArithmeticOperation &&other);
    ~NonStaticArithmeticOperation() = default;

    /** Checks both images, views them as typed ITK images without copying and runs the operation.
     *  Throws vexo::Exception for an empty handle, for different dimensions ("Image have different
     *  dimensions. This is not supported by vexo::ArithmeticOperation") and for a dimension outside
     *  1 to 4 ("Image Dimension of 5 is not supported"); vexo::AccessByItkException for a pixel type
     *  outside the eight; ITK's exceptions when the images do not share their physical space or the
     *  second is smaller. m_Result is unchanged on every error and for an operation outside 0 to 3. */
    void CallExecuteTwoImageFilter(Image::Pointer imageA, Image::Pointer imageB);

    /** The typed step behind CallExecuteTwoImageFilter, compiled for every (TA, TB, D) in the library. */
    template <typename TA, typename TB, unsigned int VDimension>
    void ApplyBinaryOperation(const itk::Image<TA, VDimension> *imageA, const itk::Image<TB, VDimension> *imageB);

    Image::Pointer m_Result;
    ArithmeticOperationType m_Operation = ArithmeticOperationType::NoOperation;
    bool m_AsDouble = false;
  };
} // namespace vexo

#endif
