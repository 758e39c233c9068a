/*
 * Computes, plane by plane, the eigenvalues and the orientation of a 2-D tensor, here the Hessian
 * of Gaussian. The helpers in slicewise know nothing of the Hessian: PlaneEigenvalues receives the
 * tensor computation as a callable, so another filter can supply its own. The filter's
 * GenerateData validates everything first, then allocates the three outputs, then runs the planes.
 * Voxels are addressed by their position in the buffer, which is why the region methods ask for
 * whole images and CheckWholeBuffer confirms them.
 */
#ifndef itkhessianmatrixeigenvalueimagefilter_hxx
#define itkhessianmatrixeigenvalueimagefilter_hxx

#include "itkhessianmatrixeigenvalueimagefilter.h"

#include <vigra/convolution.hxx>
#include <vigra/multi_array.hxx>
#include <vigra/tensorutilities.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace itk
{
  namespace slicewise
  {
    // At scale 1.5 and order 1 this gives floor(3.5 * 1.5 + 0.5) = floor(5.75) = 5. At scale 0.1
    // and order 2 the floor of 0.9 is 0, which the maximum lifts to 1. The result stays a double,
    // so a huge scale cannot overflow an integer.
    double GaussianKernelRadius(double scale, int order)
    {
      if (scale == 0.0)
        return 0.0;
      return std::max(1.0, std::floor((3.0 + 0.5 * order) * scale + 0.5));
    }

    // A radius of 12 accepts a plane of 13x13 and refuses one of 12x40, since both axes are
    // filtered. The z size is not tested because no kernel runs along z.
    void CheckPlaneLength(const Object *filter, const Size<3> &size, double radius)
    {
      if (static_cast<double>(size[0]) >= radius + 1.0 && static_cast<double>(size[1]) >= radius + 1.0)
        return;
      // The text is put together by hand because itkExceptionMacro needs a `this`, which a free
      // function lacks.
      std::ostringstream message;
      message << "itk::ERROR: " << filter->GetNameOfClass() << "(" << filter << "): The planes of " << size[0] << "x" << size[1]
              << " voxels are too small for the filter's kernels: they need at least " << radius + 1.0 << " voxels along x and y";
      throw ExceptionObject(__FILE__, __LINE__, message.str(), ITK_LOCATION);
    }

    template <class TInputImage, class TMaskImage, class TOutputImage, class TPlaneTensor>
    void PlaneEigenvalues(const TInputImage *input, const TMaskImage *mask, TOutputImage *const outputs[3], TPlaneTensor planeTensor)
    {
      const Size<3> size = input->GetLargestPossibleRegion().GetSize();
      const std::size_t planeVoxels = size[0] * size[1];
      const vigra::Shape2 shape(static_cast<std::ptrdiff_t>(size[0]), static_cast<std::ptrdiff_t>(size[1]));
      // One plane at a time: arrays of the whole volume would cost 48 bytes a voxel.
      vigra::MultiArray<2, double> plane(shape);
      vigra::MultiArray<2, vigra::TinyVector<double, 3>> tensor(shape), eigen(shape);
      for (std::size_t z = 0; z < size[2]; ++z)
      {
        // Planes lie one after another in the buffer: with 4x3 voxels a plane, plane 2 starts at
        // 24. This holds only if the buffer starts at the first voxel of the largest region.
        const std::size_t offset = z * planeVoxels;
        const auto *voxels = input->GetBufferPointer() + offset;
        // The vigra array also runs fastest along its first axis, x, so the same linear index i
        // names the same voxel in both. Masking before the filtering means that the mask's edge
        // acts as an intensity step, and voxels outside the mask can still get non-zero results
        // near it.
        for (std::size_t i = 0; i < planeVoxels; ++i)
          plane.data()[i] = (mask == nullptr || mask->GetBufferPointer()[offset + i] != 0) ? static_cast<double>(voxels[i]) : 0.0;
        planeTensor(plane, tensor);
        vigra::tensorEigenRepresentation(tensor, eigen);
        // The three components of each eigen vector go to separate images. The cast follows the
        // output pixel type, so an integer type would lose the fraction.
        for (unsigned int k = 0; k < 3; ++k)
        {
          auto *out = outputs[k]->GetBufferPointer() + offset;
          for (std::size_t i = 0; i < planeVoxels; ++i)
            out[i] = static_cast<typename TOutputImage::PixelType>(eigen.data()[i][k]);
        }
      }
    }

    /** Gives every output the input's largest region and allocates it. */
    template <class TFilter>
    void AllocateWholeOutputs(TFilter *filter, typename TFilter::OutputImageType *outputs[3])
    {
      // The buffered region must be set before Allocate, which takes the buffer's size from it.
      // The pointers handed back are plain ones; the filter keeps ownership of its outputs.
      const auto region = filter->GetInput()->GetLargestPossibleRegion();
      for (unsigned int k = 0; k < 3; ++k)
      {
        outputs[k] = filter->GetOutput(k);
        outputs[k]->SetBufferedRegion(region);
        outputs[k]->Allocate();
      }
    }

    /** Throws unless the input holds its whole largest region in memory. */
    template <class TImage>
    void CheckWholeBuffer(const Object *filter, const TImage *image, const char *what)
    {
      // Compares start index as well as size. A partly loaded image would make the linear offsets
      // in PlaneEigenvalues point at wrong voxels or past the end.
      if (image->GetBufferedRegion() == image->GetLargestPossibleRegion())
        return;
      std::ostringstream message;
      message << "itk::ERROR: " << filter->GetNameOfClass() << "(" << filter << "): The " << what << " does not hold its whole region in memory";
      throw ExceptionObject(__FILE__, __LINE__, message.str(), ITK_LOCATION);
    }
  } // namespace slicewise

  template <class TInputImage, class TOutputImage, class TMaskImage>
  HessianMatrixEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::HessianMatrixEigenvalueImageFilter()
    : m_Sigma(std::numeric_limits<double>::quiet_NaN())
  {
    // The mask is a plain member and not a pipeline input, so the pipeline neither demands nor
    // updates it: its source must be up to date before this filter runs.
    this->SetNumberOfRequiredInputs(1);
    this->SetNumberOfRequiredOutputs(3);
    for (unsigned int k = 0; k < 3; ++k)
      this->SetNthOutput(k, this->MakeOutput(k));
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void HessianMatrixEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    // The whole input is needed even for a small output request, as GenerateData always processes
    // every plane.
    if (auto *input = const_cast<TInputImage *>(this->GetInput()))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void HessianMatrixEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::EnlargeOutputRequestedRegion(DataObject *output)
  {
    Superclass::EnlargeOutputRequestedRegion(output);
    // Matches AllocateWholeOutputs, which fills the largest region whatever part was asked for.
    output->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void HessianMatrixEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateData()
  {
    // Every check comes before the allocation, so a refused run leaves the output buffers
    // untouched.
    const TInputImage *input = this->GetInput();
    const Size<3> size = input->GetLargestPossibleRegion().GetSize();
    if (m_ImageMask.IsNull())
      itkExceptionMacro(<< NoMaskText);
    // Just the sizes are compared: mask and input voxels are paired by buffer position, whatever
    // their origin or spacing.
    if (m_ImageMask->GetLargestPossibleRegion().GetSize() != size)
      itkExceptionMacro(<< MaskSizeText << m_ImageMask->GetLargestPossibleRegion().GetSize() << ", input " << size);
    // The NaN that the constructor stores fails isfinite, so a sigma that was never set is
    // reported here too.
    if (!(std::isfinite(m_Sigma) && m_Sigma > 0.0))
      itkExceptionMacro(<< InvalidSigmaText << m_Sigma);
    slicewise::CheckWholeBuffer(this, input, "input");
    slicewise::CheckWholeBuffer(this, m_ImageMask.GetPointer(), "mask");
    // The second derivatives have the longest kernels.
    slicewise::CheckPlaneLength(this, size, slicewise::GaussianKernelRadius(m_Sigma, 2));

    TOutputImage *outputs[3];
    slicewise::AllocateWholeOutputs(this, outputs);
    const double sigma = m_Sigma;
    // One sigma in voxels serves both axes. The lambda fills the tensor array it is given, which
    // PlaneEigenvalues reuses for the next plane.
    slicewise::PlaneEigenvalues(input, m_ImageMask.GetPointer(), outputs, [sigma](const auto &plane, auto &tensor) {
      vigra::hessianMatrixOfGaussian(plane, tensor, sigma);
    });
  }
} // namespace itk

#endif
