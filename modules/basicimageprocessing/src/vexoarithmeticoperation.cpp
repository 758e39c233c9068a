/*
 * Computes voxelwise arithmetic on one image, on an image and a number, or on two images. The
 * public functions only choose an operation code and the side the value stands on, then go through
 * one of two helpers. One-image calls reach the typed unary kernel through AccessByItk. Two-image
 * calls set up a NonStaticArithmeticOperation, whose members carry the code, the double flag and
 * the result through a dispatch over the dimension, the first pixel type and the second pixel
 * type. If that dispatch finds no match, it ends in an exception.
 */
#include "vexoarithmeticoperation.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "vexoarithmetickernels.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagehandlecheck.h"

namespace vexo
{
  namespace
  {
    using Op = ArithmeticOperationType;

    /** One image, or one image and a value: the pixel-type dispatch over 2-D and 3-D images. */
    Image::Pointer ApplyToImage(
      const char *function, Image::Pointer &image, Op code, double value, bool valueLeft, bool asDouble)
    {
      // Runs before the handle is dereferenced; `function` is passed down solely so that the error
      // names the public function that was called.
      CheckImageHandle(image, function);
      // Filled by the lambda through its reference capture. It stays empty if ApplyUnaryOperation
      // rejects the code.
      Image::Pointer result;
      // The generic lambda is compiled once per image type that AccessByItk offers, and the
      // run-time type decides which version runs.
      AccessByItk(image.GetPointer(), [&](auto *view) {
        using ImageType = std::remove_pointer_t<decltype(view)>;
        // Pixel type and dimension are read from the view's static type, so each combination
        // reached here needs an explicit instance of the kernel.
        ApplyUnaryOperation<typename ImageType::PixelType, ImageType::ImageDimension>(
          view, value, valueLeft, asDouble, code, result);
      });
      return result;
    }

    // Two images: the work is done by a local NonStaticArithmeticOperation, so concurrent or
    // nested calls share no operation state.
    Image::Pointer ApplyToTwoImages(
      const char *function, Image::Pointer &firstImage, Image::Pointer &secondImage, Op code, bool asDouble)
    {
      // CallExecuteTwoImageFilter checks the handles again under its own name; checking here first
      // makes the message name the public function instead.
      CheckImageHandle(firstImage, function);
      CheckImageHandle(secondImage, function);
      NonStaticArithmeticOperation operation;
      // Code and flag must be set before the call, because the typed step receives only the two
      // views as arguments.
      operation.m_Operation = code;
      operation.m_AsDouble = asDouble;
      operation.CallExecuteTwoImageFilter(firstImage, secondImage);
      // The call returns nothing; the result is picked up from the member.
      return operation.m_Result;
    }

    /** " is not in ((int,D))(( unsigned int,D))...(( float,D))": the pairs' dimension list. */
    std::string SupportedPairsText(unsigned int dimension)
    {
      // The names as the one-image list spells them, in the dispatch's order.
      static const char *const names[] = {
        "int", " unsigned int", " short", " unsigned short", " char", " unsigned char", "double", " float"};
      // The spaces inside the names are part of the message: dimension 3 gives "((int,3))((
      // unsigned int,3))", while "double" has none and gives "((double,3))".
      std::ostringstream text;
      text << AccessByItkDimensionInfix;
      for (const char *name : names)
        text << "((" << name << "," << dimension << "))";
      return text.str();
    }

    // Throws unless the image still has dimension D. D was chosen before Update, and the views
    // opened later are typed with it, so a dimension changed by the update has to be caught here.
    template <unsigned int D>
    void CheckDimensionAfterUpdate(const Image *image)
    {
      if (image->GetDimension() != D)
      {
        // An image that is 2-D after the update where D is 3 gives the prefix, "2", the infix and
        // "(3)".
        std::ostringstream message;
        message << AccessByItkDimensionPrefix << image->GetDimension() << AccessByItkDimensionInfix << "(" << D << ")";
        throw AccessByItkException(message.str());
      }
    }

    // Opens typed views of both images and runs the typed step. TA, TB and D must already match
    // the images; the type comparisons and the dimension check in the callers establish that.
    template <typename TA, typename TB, unsigned int D>
    void RunPair(NonStaticArithmeticOperation &operation, Image *imageA, Image *imageB)
    {
      // Both views share the images' voxels and stay open until the typed step has returned.
      typename itk::Image<TA, D>::Pointer viewA = ToItkImage<itk::Image<TA, D>>(imageA);
      typename itk::Image<TB, D>::Pointer viewB = ToItkImage<itk::Image<TB, D>>(imageB);
      operation.ApplyBinaryOperation<TA, TB, D>(viewA.GetPointer(), viewB.GetPointer());
    }

    /** Tries the pairs (TA, TB) for every TB in the dispatch's order; true at the first match. */
    template <unsigned int D, typename TA, typename... TBs>
    bool TrySecondTypes(NonStaticArithmeticOperation &operation,
                        Image *imageA,
                        Image *imageB,
                        const PixelType &typeB,
                        PixelTypeSeq<TBs...>)
    {
      // The fold over || stops at the first equal type, and the comma expression turns the void
      // RunPair into true. A match on the third type therefore skips the remaining five; with no
      // match the fold is false and nothing has run.
      return ((typeB == ScalarPixelTypeOf<TBs>() && (RunPair<TA, TBs, D>(operation, imageA, imageB), true)) || ...);
    }

    /** The 64 pairs for one dimension: the first type runs over the dispatch's order, the second
     *  over the same order for each first type. */
    template <unsigned int D, typename... TAs>
    bool TryPairs(NonStaticArithmeticOperation &operation,
                  Image *imageA,
                  Image *imageB,
                  const PixelType &typeA,
                  const PixelType &typeB,
                  PixelTypeSeq<TAs...>)
    {
      // When typeA matches, the outcome is that of TrySecondTypes. If that is false, the fold goes
      // on with the remaining first types. ScalarPixelTypes{} carries no data; it only lets the
      // compiler deduce the type pack.
      return ((typeA == ScalarPixelTypeOf<TAs>() &&
               TrySecondTypes<D, TAs>(operation, imageA, imageB, typeB, ScalarPixelTypes{})) ||
              ...);
    }

    // Runs the operation for two images that both had dimension D when it was selected. Throws
    // with both component type names and the supported pairs if either type is not in the list.
    template <unsigned int D>
    void ExecuteForDimension(NonStaticArithmeticOperation &operation, Image *imageA, Image *imageB)
    {
      // Both pixel types are copied before the updates, so the pair is chosen from the types the
      // images report at this point.
      const PixelType typeA = imageA->GetPixelType(0);
      const PixelType typeB = imageB->GetPixelType(0);
      // Both updates have to finish before the dimension checks and before RunPair opens views on
      // the voxels.
      imageA->Update();
      imageB->Update();
      CheckDimensionAfterUpdate<D>(imageA);
      CheckDimensionAfterUpdate<D>(imageB);
      if (!TryPairs<D>(operation, imageA, imageB, typeA, typeB, ScalarPixelTypes{}))
        throw AccessByItkException(AccessByItkPixelTypePrefix + typeA.GetComponentTypeAsString() + TwoImagePixelTypeInfix +
                                   typeB.GetComponentTypeAsString() + SupportedPairsText(D));
    }

    // Turns the run-time dimension into the template argument D. Only imageA is asked, so the
    // caller must have made sure that both images have the same dimension.
    template <unsigned int... Ds>
    bool ExecuteForSupportedDimension(NonStaticArithmeticOperation &operation,
                                      Image *imageA,
                                      Image *imageB,
                                      std::integer_sequence<unsigned int, Ds...>)
    {
      const unsigned int dimension = imageA->GetDimension();
      // With the list 1, 2, 3, 4 and 3-D images, the tests for 1 and 2 fail,
      // ExecuteForDimension<3> runs and 4 is not tested. False means that the dimension is not in
      // the list; failures inside the step leave as exceptions instead.
      return ((dimension == Ds && (ExecuteForDimension<Ds>(operation, imageA, imageB), true)) || ...);
    }
  } // namespace

  // Moving is copying: the source is passed on as a const reference to the copy constructor, so it
  // is not emptied.
  NonStaticArithmeticOperation::NonStaticArithmeticOperation(NonStaticArithmeticOperation &&other)
    : NonStaticArithmeticOperation(static_cast<const NonStaticArithmeticOperation &>(other))
  {
  }

  // Copies as well, for the same effect as the move constructor: `other` is only read.
  NonStaticArithmeticOperation &NonStaticArithmeticOperation::operator=(NonStaticArithmeticOperation &&other)
  {
    // The const reference selects the copy assignment, so this operator does not call itself.
    return *this = static_cast<const NonStaticArithmeticOperation &>(other);
  }

  // Entry to the two-image dispatch. The handles are taken by value, so they hold both images
  // while the steps below work on raw pointers.
  void NonStaticArithmeticOperation::CallExecuteTwoImageFilter(Image::Pointer imageA, Image::Pointer imageB)
  {
    constexpr const char *function = "vexo::NonStaticArithmeticOperation::CallExecuteTwoImageFilter";
    CheckImageHandle(imageA, function);
    CheckImageHandle(imageB, function);
    // Must come before the dimension dispatch, which looks at the first image only.
    if (imageA->GetDimension() != imageB->GetDimension())
      vexoThrow() << DifferentDimensionsText;
    // Pairs may have 1 to 4 dimensions, unlike the 2-D and 3-D one-image path. A 5-D pair matches
    // nothing, so the call returns false and the exception reports 5.
    if (!ExecuteForSupportedDimension(
          *this, imageA.GetPointer(), imageB.GetPointer(), std::integer_sequence<unsigned int, 1, 2, 3, 4>{}))
      vexoThrow() << UnsupportedDimensionPrefix << imageA->GetDimension() << UnsupportedDimensionSuffix;
  }

  // One image.
  Image::Pointer ArithmeticOperation::Tan(Image::Pointer &image, bool asDouble)
  {
    // The functions of the image alone have no value to pass; 0.0 and false just fill the shared
    // helper's parameters.
    return ApplyToImage("vexo::ArithmeticOperation::Tan", image, Op::Tan, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Atan(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Atan", image, Op::Atan, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Cos(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Cos", image, Op::Cos, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Acos(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Acos", image, Op::Acos, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Sin(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Sin", image, Op::Sin, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Asin(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Asin", image, Op::Asin, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Square(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Square", image, Op::Square, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Sqrt(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Sqrt", image, Op::Sqrt, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Abs(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Abs", image, Op::Abs, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Exp(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Exp", image, Op::Exp, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::ExpNeg(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::ExpNeg", image, Op::ExpNegative, 0.0, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Log10(Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Log10", image, Op::Log10, 0.0, false, asDouble);
  }

  // Image and value: the value on the right.
  Image::Pointer ArithmeticOperation::Add(Image::Pointer &image, double value, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Add", image, Op::AddValue, value, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Subtract(Image::Pointer &image, double value, bool asDouble)
  {
    // The side matters here: pixel 10 and value 3 mean 10 - 3 = 7, while the overload with the
    // value on the left means 3 - 10 = -7.
    return ApplyToImage("vexo::ArithmeticOperation::Subtract", image, Op::SubValue, value, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Multiply(Image::Pointer &image, double value, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Multiply", image, Op::MultValue, value, false, asDouble);
  }
  Image::Pointer ArithmeticOperation::Divide(Image::Pointer &image, double value, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Divide", image, Op::DivValue, value, false, asDouble);
  }

  // Value and image: the value on the left.
  Image::Pointer ArithmeticOperation::Add(double value, Image::Pointer &image, bool asDouble)
  {
    // Uses the same code as the overload with the value on the right; only the `true` tells the
    // kernel that the value is the left operand.
    return ApplyToImage("vexo::ArithmeticOperation::Add", image, Op::AddValue, value, true, asDouble);
  }
  Image::Pointer ArithmeticOperation::Subtract(double value, Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Subtract", image, Op::SubValue, value, true, asDouble);
  }
  Image::Pointer ArithmeticOperation::Multiply(double value, Image::Pointer &image, bool asDouble)
  {
    return ApplyToImage("vexo::ArithmeticOperation::Multiply", image, Op::MultValue, value, true, asDouble);
  }
  Image::Pointer ArithmeticOperation::Divide(double value, Image::Pointer &image, bool asDouble)
  {
    // Value 2 and pixel 4 mean 2 / 4 here, but 4 / 2 in the overload with the value on the right.
    return ApplyToImage("vexo::ArithmeticOperation::Divide", image, Op::DivValue, value, true, asDouble);
  }

  // Two images.
  Image::Pointer ArithmeticOperation::Add(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble)
  {
    // Image pairs use the enumerators Add, Subtract, Multiply and Divide, which are separate from
    // AddValue, SubValue, MultValue and DivValue used with a number.
    return ApplyToTwoImages("vexo::ArithmeticOperation::Add", firstImage, secondImage, Op::Add, asDouble);
  }
  Image::Pointer ArithmeticOperation::Subtract(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble)
  {
    // The argument order is kept down to ApplyBinaryOperation, where firstImage is the first view;
    // swapping the images would swap the operands.
    return ApplyToTwoImages("vexo::ArithmeticOperation::Subtract", firstImage, secondImage, Op::Subtract, asDouble);
  }
  Image::Pointer ArithmeticOperation::Multiply(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble)
  {
    return ApplyToTwoImages("vexo::ArithmeticOperation::Multiply", firstImage, secondImage, Op::Multiply, asDouble);
  }
  Image::Pointer ArithmeticOperation::Divide(Image::Pointer &firstImage, Image::Pointer &secondImage, bool asDouble)
  {
    return ApplyToTwoImages("vexo::ArithmeticOperation::Divide", firstImage, secondImage, Op::Divide, asDouble);
  }
} // namespace vexo
