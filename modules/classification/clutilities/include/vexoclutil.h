#ifndef VEXOCLUTIL_H
#define VEXOCLUTIL_H

#include <itkBinaryBallStructuringElement.h>
#include <itkImage.h>

#include <map>
#include <vector>

#include "vexocoreimage.h"

// Transform's matrices, declared without Eigen's headers: this header is included beside ITK headers
// that bring ITK's own copy of Eigen, which clashes with the system's.
namespace Eigen
{
  template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols>
  class Matrix;
} // namespace Eigen

namespace vexo
{
  /** Static operations on masks, label images and intensity images for the classification programs.
   *
   *  Every operation dispatches on its first image (the pixel types char to double; 2-D and 3-D, or
   *  3-D alone where noted) and runs the member template named after it with the prefix "itk" on
   *  the typed view of that image. Results come back through reference parameters: an empty result
   *  handle receives a new image, a handle that holds an image keeps that object, re-initialised
   *  with the result, so every holder sees it (the result handle may be the input handle). Image
   *  lists are appended to, counters added to. An unsupported image raises AccessByItkException and
   *  an empty first handle vexo::Exception; both leave every argument as it was. Scale arguments
   *  are variances (squared standard deviations) in squared physical units, never deviations. */
  class CLUtil
  {
  public:
    /** Flattens the ball element of the morphology onto a plane of the voxel grid: PlaneXY sets the
     *  radius along axis 2 to 0, PlaneXZ along axis 1, PlaneYZ along axis 0. The value 3 acts as
     *  PlaneXY; any other value keeps the full ball. */
    enum MorphologicalDimensions : int
    {
      PlaneXY = 0,
      PlaneXZ = 1,
      PlaneYZ = 2
    };

    /** Texts of the errors, each following "vexo::CLUtil::<operation>". */
    static constexpr const char *OperationPrefix = "vexo::CLUtil::";
    static constexpr const char *NoImageText = ": no image";
    static constexpr const char *NoSecondImageText = ": no second image";
    static constexpr const char *NoMaskText = ": no mask";
    static constexpr const char *CountOverflowText = ": the count exceeds 4294967295";
    static constexpr const char *InvalidVarianceText = ": a variance must be 0 or more, got ";
    static constexpr const char *InvalidDeviationText = ": the standard deviation must be a finite number above 0, got ";
    static constexpr const char *InvalidRadiusText = ": the radius must lie between 0 and 2147483647, got ";
    static constexpr const char *ElementTooLargeText = ": the structuring element would have more than 2147483648 voxels, radius ";
    /** Start of the size error of a second image; "<size>, image size <first image's size>" follows. */
    static constexpr const char *SizeMismatchText = ": second image size ";
    /** Start of Transform's size error; "<mask size>, image size <image size>" follows. */
    static constexpr const char *MaskSizeMismatchText = ": mask size ";
    /** Transform's error when a column does not have one row per voxel under the mask. */
    static constexpr const char *SampleCountMismatchText =
      ": Number of samples in matrix and number of points under the masks is not the same!";
    static constexpr const char *NoColumnText = ": the matrix has no column";

    /** What InsertLabel logs when it creates the label image. */
    static constexpr const char *InitializeNewImageText = "Initialize new image";
    static constexpr const char *InsertLabelLogFile = "modules/classification/clutilities/include/vexoclutil";
    static constexpr int InsertLabelLogLine = 418;
    static constexpr const char *InsertLabelLogFunction = "vexo::CLUtil::itkInsertLabel";

    // Counting and labels.

    /** Adds the number of voxels above 0 (NaN is not) to `count`. 2-D/3-D. */
    static void CountVoxel(Image::Pointer image, unsigned int &count);
    /** Adds 1 per voxel under the key of its value: integers as their 32 bits read unsigned, floating
     *  values truncated toward zero to 64 bits whose low 32 bits are the key (NaN and values out of
     *  that range give 0). 2-D/3-D. */
    static void CountVoxel(Image::Pointer image, std::map<unsigned int, unsigned int> &counts);
    /** Adds the number of voxels equal to `label` in the pixel type (the low bits of an integer
     *  type, the nearest float) to `count`. 2-D/3-D. A total beyond 4294967295 in any of the three
     *  forms is a vexo::Exception that leaves the counters unchanged. */
    static void CountVoxel(Image::Pointer image, unsigned int label, unsigned int &count);

    /** Relabels in place through `labelTable` (old key as CountVoxel's, new label in the pixel type);
     *  every voxel is looked up with its value before the call. 2-D/3-D. */
    static void MergeLabels(Image::Pointer &image, const std::map<unsigned int, unsigned int> &labelTable);
    /** Unsigned short mask, 1 where the image equals `label` in its pixel type, else 0. 3-D. */
    static void GrabLabel(Image::Pointer &image, Image::Pointer &outImage, unsigned int label);
    /** Writes `label` where the mask is not 0 (NaN counts as not 0). A given label image keeps its
     *  pixel type, values and geometry, takes the label in its own type and must have the mask's
     *  size; an empty handle receives a new image of the mask's type and grid, 0 elsewhere. 2-D/3-D. */
    static void InsertLabel(Image::Pointer &mask, Image::Pointer &labelImage, unsigned int label);

    // Masks.

    /** Face-connected components of the non-zero voxels where the mask (unsigned short, of the
     *  image's size; an empty handle counts as all ones) is not 0, numbered from 1 into an unsigned
     *  short image; their number is stored in `componentCount`. 3-D. */
    static void ConnectedComponentsImage(Image::Pointer &image,
                                         Image::Pointer &mask,
                                         Image::Pointer &outImage,
                                         unsigned int &componentCount);
    /** The first image's value where both images are not 0, else 0; the second image, of the first's
     *  size, is tested after conversion to the first one's pixel type. 3-D. */
    static void LogicalAndImages(const Image::Pointer &imageA, const Image::Pointer &imageB, Image::Pointer &outImage);
    /** The image's values at the even sites (index sum even), 0 at the odd ones. 3-D. */
    static void CreateCheckerboardMask(Image::Pointer image, Image::Pointer &outImage);
    /** The prediction where the mask (of its size, converted to its pixel type) is not 0; elsewhere
     *  the mean of the prediction at the sampled face neighbours inside the image (0 without one),
     *  summed in double; integer types add 0.5 before dividing and truncate. 3-D. */
    static void InterpolateCheckerboardPrediction(Image::Pointer checkerboardPrediction,
                                                  Image::Pointer &checkerboardMask,
                                                  Image::Pointer &outImage);
    /** Double image of the normal density with the mean and the standard deviation (finite, above 0)
     *  at each voxel's value. 3-D. */
    static void ProbabilityMap(const Image::Pointer &sourceImage, double mean, double standardDeviation, Image::Pointer &outImage);

    // Morphology with a ball element of `radius` voxels (0 to 2147483647, at most 2^31 voxels), 3-D,
    // in the input's pixel type. The binary forms take the value 1 as foreground.

    static void ClosingBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    static void DilateBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    static void ErodeBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    static void DilateGrayscale(Image::Pointer &image, unsigned int radius, MorphologicalDimensions d, Image::Pointer &outImage);
    static void ErodeGrayscale(Image::Pointer &image, unsigned int radius, MorphologicalDimensions d, Image::Pointer &outImage);
    /** Fills the regional minima that do not reach the border (face neighbours). 3-D. */
    static void FillHoleGrayscale(Image::Pointer &image, Image::Pointer &outImage);

    // Gaussian family, in the input's pixel type. A negative or NaN variance is a vexo::Exception.

    /** Discrete Gaussian smoothing with `variance` (not a deviation) on every axis. 3-D. */
    static void GaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance);
    /** Smoothing with the variance `variance1` minus smoothing with the variance `variance2` (neither
     *  a deviation), formed in the pixel type (integer types wrap around). 3-D. */
    static void DifferenceOfGaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance1, double variance2);
    /** Laplacian (recursive Gaussian of deviation 1) of the image smoothed with `variance` (not a
     *  deviation); an integer type truncates and clamps to its range. 2-D/3-D. */
    static void LaplacianOfGaussianFilter(Image::Pointer image, Image::Pointer &smoothed, double variance);
    /** Appends D double images: the eigenvalues of the Hessian at deviation sqrt(`variance`), smallest
     *  first; a voxel whose components all lie within +-0.01 gives 0. A variance of 0 raises ITK's
     *  exception. Nothing is appended on failure. 2-D/3-D. */
    static void HessianOfGaussianFilter(Image::Pointer image, std::vector<Image::Pointer> &out, double variance);
    /** Appends `bins` count images in the input's pixel type: the voxels of the cube of radius `size`
     *  in each of `bins` equal bins from the image's minimum to its maximum; a count beyond the type
     *  is stored as its maximum. Bins below 1 or a bad size raise itk::ExceptionObject and append
     *  nothing. 2-D/3-D. */
    static void LocalHistogram(Image::Pointer image, std::vector<Image::Pointer> &out, int bins, int size);

    // Masked voxels as a matrix column and back, for T = int and T = double. A voxel lies under the
    // mask where the mask's value is above 0 in its own pixel type (as CountVoxel counts; NaN is
    // not); rows follow the voxels under the mask, first axis fastest. 3-D images and masks.

    /** The image's values under the mask, converted to T as CastToItkImage converts them, as a
     *  column (one row per voxel under the mask; 0 x 1 for an empty mask). An image of another size
     *  than the mask is a vexo::Exception. */
    template <typename T>
    using MatrixType = Eigen::Matrix<T, -1, -1, 0, -1, -1>; // Eigen::MatrixXi, Eigen::MatrixXd
    template <typename T>
    static MatrixType<T> Transform(const Image::Pointer &image, const Image::Pointer &mask);
    /** A new image of T on the mask's grid: column 0 of the matrix at the voxels under the mask, 0
     *  elsewhere. A matrix whose row count is not the number of voxels under the mask, or that has
     *  rows but no column, is a vexo::Exception. */
    template <typename T>
    static Image::Pointer Transform(const MatrixType<T> &matrix, const Image::Pointer &mask);

    // The per-type work, on the typed view of the first image.

    template <typename TPixel, unsigned int VDimension>
    static void itkCountVoxel(itk::Image<TPixel, VDimension> *image, unsigned int &count);
    template <typename TPixel, unsigned int VDimension>
    static void itkCountVoxel(itk::Image<TPixel, VDimension> *image, std::map<unsigned int, unsigned int> &counts);
    template <typename TPixel, unsigned int VDimension>
    static void itkCountVoxel(itk::Image<TPixel, VDimension> *image, TPixel label, unsigned int &count);
    template <typename TPixel, unsigned int VDimension>
    static void itkMergeLabels(itk::Image<TPixel, VDimension> *image, const std::map<unsigned int, unsigned int> &labelTable);
    template <typename TPixel>
    static void itkGrabLabel(itk::Image<TPixel, 3> *image, Image::Pointer &outImage, unsigned int label);
    template <typename TPixel, unsigned int VDimension>
    static void itkInsertLabel(itk::Image<TPixel, VDimension> *mask, Image::Pointer &labelImage, unsigned int label);

    template <typename TPixel>
    static void itkConnectedComponentsImage(itk::Image<TPixel, 3> *image,
                                            Image::Pointer &mask,
                                            Image::Pointer &outImage,
                                            unsigned int &componentCount);
    template <typename TPixel>
    static void itkLogicalAndImages(itk::Image<TPixel, 3> *imageA, const Image::Pointer &imageB, Image::Pointer &outImage);
    template <typename TPixel>
    static void itkCreateCheckerboardMask(itk::Image<TPixel, 3> *image, Image::Pointer &outImage);
    template <typename TPixel>
    static void itkInterpolateCheckerboardPrediction(itk::Image<TPixel, 3> *checkerboardPrediction,
                                                     Image::Pointer &checkerboardMask,
                                                     Image::Pointer &outImage);
    template <typename TPixel>
    static void itkProbabilityMap(itk::Image<TPixel, 3> *sourceImage, double mean, double standardDeviation, Image::Pointer &outImage);

    template <typename TPixel>
    static void itkClosingBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    template <typename TPixel>
    static void itkDilateBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    template <typename TPixel>
    static void itkErodeBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d);
    template <typename TPixel>
    static void itkDilateGrayscale(itk::Image<TPixel, 3> *image, int radius, MorphologicalDimensions d, Image::Pointer &outImage);
    template <typename TPixel>
    static void itkErodeGrayscale(itk::Image<TPixel, 3> *image, int radius, MorphologicalDimensions d, Image::Pointer &outImage);
    template <typename TPixel>
    static void itkFillHoleGrayscale(itk::Image<TPixel, 3> *image, Image::Pointer &outImage);
    /** Sizes the element to 2 radius + 1 along the axes that `d` keeps (1 along the flattened one)
     *  and writes the ball into it. */
    template <typename TPixel>
    static void BuildStructuringElement(itk::BinaryBallStructuringElement<TPixel, 3> &element, MorphologicalDimensions d, int radius);

    template <typename TPixel>
    static void itkGaussianFilter(itk::Image<TPixel, 3> *image, Image::Pointer &smoothed, double variance);
    template <typename TPixel>
    static void itkDifferenceOfGaussianFilter(itk::Image<TPixel, 3> *image, Image::Pointer &smoothed, double variance1, double variance2);
    template <typename TPixel, unsigned int VDimension>
    static void itkLaplacianOfGaussianFilter(itk::Image<TPixel, VDimension> *image, Image::Pointer &smoothed, double variance);
    template <typename TPixel, unsigned int VDimension>
    static void itkHessianOfGaussianFilter(itk::Image<TPixel, VDimension> *image, double variance, std::vector<Image::Pointer> &out);
    template <typename TPixel, unsigned int VDimension>
    static void itkLocalHistogram(itk::Image<TPixel, VDimension> *image, std::vector<Image::Pointer> &out, int bins, int size);

  private:
    /** Writes `label` into the given label image, in its own pixel type, where `selected` holds
     *  (one flag per voxel, first axis fastest; the label image has that many voxels). */
    static void InsertLabelAt(const std::vector<bool> &selected, Image::Pointer &labelImage, unsigned int label);
  };
} // namespace vexo

#endif
