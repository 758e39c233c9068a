/*
 * Fills holes in masks and closes gaps with ITK filters. Both operations pass a lambda to one
 * helper, which checks the image, opens it as a typed 2-D or 3-D ITK view, runs the lambda and
 * moves the result's memory into the same image object. The lambdas only build and run a filter
 * and never touch the image themselves.
 */
#include "vexomorphologicaloperations.h"

#include <itkBinaryBallStructuringElement.h>
#include <itkBinaryFillholeImageFilter.h>
#include <itkBinaryMorphologicalClosingImageFilter.h>

#include <type_traits>

#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    constexpr unsigned char Foreground = 1;
    using MaskTypes = PixelTypeSeq<unsigned char>;

    /** Runs `operation(view)` on the mask's typed view and puts the ITK image it returns into the
     *  mask in place. */
    template <typename F>
    void ReplaceMask(Image::Pointer &image, F operation)
    {
      if (image.IsNull())
        vexoThrow() << MorphologyNoImageText;
      const PixelType type = image->GetPixelType(0);
      if (!(type == ScalarPixelTypeOf<unsigned char>(type.GetNumberOfComponents())))
        vexoThrow() << MorphologyPixelTypeText << type.GetPixelTypeAsString();
      Image *target = image.GetPointer();
      // The view reads the old voxels while the image takes over the new ones.
      AccessByItk<MaskTypes>(
        static_cast<const Image *>(target),
        [&](auto *view) {
          auto result = operation(view);
          // Reached only when the operation has succeeded; if it throws, the mask keeps its old
          // voxels.
          AdoptItkImageMemory(result.GetPointer(), target, nullptr, false);
        },
        std::integer_sequence<unsigned int, 2, 3>{});
    }
  } // namespace

  void MorphologicalOperations::FillHoles(Image::Pointer &image)
  {
    ReplaceMask(image, [](auto *view) {
      using MaskType = std::remove_pointer_t<decltype(view)>;
      auto fill = itk::BinaryFillholeImageFilter<MaskType>::New();
      fill->SetInput(view);
      fill->SetForegroundValue(Foreground);
      // Face neighbours only: a background region that meets the outside just across a corner
      // still counts as a hole and is filled.
      fill->SetFullyConnected(false);
      fill->Update();
      typename MaskType::Pointer filled = fill->GetOutput();
      // Detaches the result from the filter, which is destroyed on return; the smart pointer then
      // keeps the image alive.
      filled->DisconnectPipeline();
      return filled;
    });
  }

  void MorphologicalOperations::Closing(Image::Pointer &image, int radius, StructuralElementType structuralElement)
  {
    // Both arguments are checked before the image, so a wrong element type is reported even when
    // the image is null.
    if (structuralElement != Ball)
      vexoThrow() << MorphologyElementTypeText << static_cast<int>(structuralElement);
    if (radius < 0)
      vexoThrow() << MorphologyRadiusText << radius;
    ReplaceMask(image, [radius](auto *view) {
      using MaskType = std::remove_pointer_t<decltype(view)>;
      using BallType = itk::BinaryBallStructuringElement<unsigned char, MaskType::ImageDimension>;
      BallType ball;
      // The cast is to an unsigned type, so negative values must be refused before it. The element
      // spans 2 * radius + 1 voxels along each axis, 5 for radius 2, and must have its radius
      // before it is created.
      ball.SetRadius(static_cast<typename BallType::SizeValueType>(radius));
      ball.CreateStructuringElement();
      auto closing = itk::BinaryMorphologicalClosingImageFilter<MaskType, MaskType, BallType>::New();
      closing->SetInput(view);
      closing->SetKernel(ball);
      closing->SetForegroundValue(Foreground);
      // The filter's safe border is on by default, which keeps the image border from eroding the
      // mask.
      closing->Update();
      typename MaskType::Pointer closed = closing->GetOutput();
      closed->DisconnectPipeline();
      return closed;
    });
  }
} // namespace vexo
