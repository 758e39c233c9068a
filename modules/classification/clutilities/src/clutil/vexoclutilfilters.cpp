// vexo::CLUtil: Gaussian, difference-of-Gaussian, Laplacian-of-Gaussian and Hessian filters and local
// histograms, dispatched onto the voxel-feature program's filter chains.

#include "vexoclutil.hxx"

namespace vexo
{
  namespace
  {
    // Smooths images, takes derivatives of them and builds local histograms by handing a view in
    // the image's own pixel type to the matching filter chain. Each operation with a variance
    // tests it before dispatching, so a bad value throws before the image is looked at. Results
    // come back through the caller's reference arguments.
    void CheckVariance(const char *operation, double variance)
    {
      // The comparison is negated so that NaN throws too: NaN >= 0.0 is false. Zero and positive
      // infinity pass.
      if (!(variance >= 0.0))
        vexoThrow() << clutil::OperationText(operation, CLUtil::InvalidVarianceText) << variance;
    }
  } // namespace

  void CLUtil::GaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance)
  {
    CheckVariance("GaussianFilter", variance);
    clutil::Dispatch3D("GaussianFilter", image, [&](auto *view) { itkGaussianFilter(view, smoothed, variance); });
  }

  void CLUtil::DifferenceOfGaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance1, double variance2)
  {
    // Each variance gets its own check so that the exception reports the value at fault; when both
    // are negative, variance1 is the one named.
    CheckVariance("DifferenceOfGaussianFilter", variance1);
    CheckVariance("DifferenceOfGaussianFilter", variance2);
    clutil::Dispatch3D("DifferenceOfGaussianFilter", image, [&](auto *view) {
      itkDifferenceOfGaussianFilter(view, smoothed, variance1, variance2);
    });
  }

  void CLUtil::LaplacianOfGaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance)
  {
    CheckVariance("LaplacianOfGaussianFilter", variance);
    clutil::Dispatch("LaplacianOfGaussianFilter", image, [&](auto *view) { itkLaplacianOfGaussianFilter(view, smoothed, variance); });
  }

  void CLUtil::HessianOfGaussianFilter(Image::Pointer image, std::vector<Image::Pointer> &out, double variance)
  {
    // A variance of 0 is left to ITK's own check of sigma.
    CheckVariance("HessianOfGaussianFilter", variance);
    clutil::Dispatch("HessianOfGaussianFilter", image, [&](auto *view) { itkHessianOfGaussianFilter(view, variance, out); });
  }

  void CLUtil::LocalHistogram(Image::Pointer image, std::vector<Image::Pointer> &out, int bins, int size)
  {
    clutil::Dispatch("LocalHistogram", image, [&](auto *view) { itkLocalHistogram(view, out, bins, size); });
  }
} // namespace vexo
