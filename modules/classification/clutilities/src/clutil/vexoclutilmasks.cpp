// vexo::CLUtil: logical AND, checkerboard masks and probability maps.

#include "vexoclutil.hxx"

namespace vexo
{
  // Combines masks, makes and interpolates checkerboard masks, and computes probability maps. In
  // each method one input image fixes the pixel type through Dispatch3D, a second image is passed
  // on untyped, and the result comes back through outImage.
  void CLUtil::LogicalAndImages(const Image::Pointer &imageA, const Image::Pointer &imageB, Image::Pointer &outImage)
  {
    clutil::Dispatch3D("LogicalAndImages", imageA, [&](auto *view) { itkLogicalAndImages(view, imageB, outImage); });
  }

  void CLUtil::CreateCheckerboardMask(Image::Pointer image, Image::Pointer &outImage)
  {
    clutil::Dispatch3D("CreateCheckerboardMask", image, [&](auto *view) { itkCreateCheckerboardMask(view, outImage); });
  }

  void CLUtil::InterpolateCheckerboardPrediction(Image::Pointer checkerboardPrediction,
                                                 Image::Pointer &checkerboardMask,
                                                 Image::Pointer &outImage)
  {
    // The view has the prediction's pixel type, not the mask's, so the two images may be stored in
    // different types.
    clutil::Dispatch3D("InterpolateCheckerboardPrediction", checkerboardPrediction, [&](auto *view) {
      itkInterpolateCheckerboardPrediction(view, checkerboardMask, outImage);
    });
  }

  void CLUtil::ProbabilityMap(const Image::Pointer &sourceImage, double mean, double standardDeviation, Image::Pointer &outImage)
  {
    // A deviation of 0 or less would give NaN or negative densities.
    if (!(standardDeviation > 0.0 && std::isfinite(standardDeviation)))
      vexoThrow() << clutil::OperationText("ProbabilityMap", InvalidDeviationText) << standardDeviation;
    // Reached only with a finite deviation above 0: NaN fails the comparison and infinity fails
    // isfinite.
    clutil::Dispatch3D("ProbabilityMap", sourceImage, [&](auto *view) {
      itkProbabilityMap(view, mean, standardDeviation, outImage);
    });
  }
} // namespace vexo
