#ifndef VEXOCLUTIL_HXX
#define VEXOCLUTIL_HXX

#include "vexoclutil.h"

#include <itkBinaryDilateImageFilter.h>
#include <itkBinaryErodeImageFilter.h>
#include <itkBinaryMorphologicalClosingImageFilter.h>
#include <itkConnectedComponentImageFilter.h>
#include <itkGrayscaleDilateImageFilter.h>
#include <itkGrayscaleErodeImageFilter.h>
#include <itkGrayscaleFillholeImageFilter.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "quolog.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"
#include "vexopixeltypetraits.h"
#include "voxelfeaturecomputations.h"

namespace vexo::clutil
{
  /** "vexo::CLUtil::<operation><text>". */
  inline std::string OperationText(const char *operation, const char *text)
  {
    return std::string(CLUtil::OperationPrefix) + operation + text;
  }

  inline void RequireImage(const char *operation, const Image::Pointer &image, const char *text = CLUtil::NoImageText)
  {
    if (image.IsNull())
      vexoThrow() << OperationText(operation, text);
  }

  /** The dispatch of a CLUtil operation over the eight pixel types in 2-D and 3-D; the view holds
   *  write access, as the in-place operations need. */
  template <typename F>
  void Dispatch(const char *operation, const Image::Pointer &image, F &&f)
  {
    RequireImage(operation, image);
    AccessByItk<ScalarPixelTypes>(image.GetPointer(), std::forward<F>(f), std::integer_sequence<unsigned int, 2, 3>{});
  }

  /** The same over 3-D alone ("Dimension 2 is not in (3)"). */
  template <typename F>
  void Dispatch3D(const char *operation, const Image::Pointer &image, F &&f)
  {
    RequireImage(operation, image);
    AccessByItk<ScalarPixelTypes>(image.GetPointer(), std::forward<F>(f), std::integer_sequence<unsigned int, 3>{});
  }

  /** Throws unless `second` has the size of the typed first image. */
  template <typename TImage>
  void CheckSecondImageSize(const char *operation, const Image::Pointer &second, const TImage *first)
  {
    CheckMaskSize(OperationText(operation, CLUtil::SizeMismatchText).c_str(), second.GetPointer(),
                  first->GetLargestPossibleRegion().GetSize());
  }

  /** The key of a voxel value in per-value counts and label tables: integers as their 32 bits read
   *  unsigned (signed types sign-extended), floating values truncated toward zero to 64 bits whose
   *  low 32 bits are the key; NaN and values outside the 64-bit range give 0. */
  template <typename T>
  unsigned int LabelKey(T value)
  {
    if constexpr (std::is_integral_v<T>)
      return static_cast<unsigned int>(value);
    else
    {
      const double v = value;
      if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
      return static_cast<unsigned int>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    }
  }

  /** A label as a voxel value: the low bits of an integer type (two's complement for the signed
   *  ones), the nearest float, the exact double. */
  template <typename T>
  T LabelValue(unsigned int label)
  {
    return static_cast<T>(label);
  }

  /** Not equal to 0; NaN counts as not 0. */
  template <typename T>
  bool IsNonZero(T value)
  {
    return !(value == T(0));
  }

  /** The voxels of a typed image as one array, first axis fastest. The views and filter outputs used
   *  here hold their whole region in memory. */
  template <typename TImage>
  std::size_t VoxelCount(const TImage *image)
  {
    return image->GetLargestPossibleRegion().GetNumberOfPixels();
  }

  /** `value` converted to T as a cast does; a floating value goes into an integer type through
   *  ToPixelValue, where a cast of NaN or of a value beyond T is undefined. */
  template <typename T, typename TSource>
  T ConvertVoxel(TSource value)
  {
    if constexpr (std::is_floating_point_v<TSource> && std::is_integral_v<T>)
      return ToPixelValue<T>(value);
    else
      return static_cast<T>(value);
  }

  /** One flag per voxel of the second image (3-D, of the checked size), first axis fastest: its value
   *  converted to T is not 0. Only this test is needed of the conversion, so no converted copy is
   *  made: converted copies for every pair of pixel types cost a cast filter per pair. */
  template <typename T>
  std::vector<bool> NonZeroAs(const Image::Pointer &second)
  {
    std::vector<bool> selected;
    AccessByItk<ScalarPixelTypes>(
      static_cast<const Image *>(second.GetPointer()),
      [&](auto *view) {
        const auto *voxels = view->GetBufferPointer();
        selected.resize(VoxelCount(view));
        for (std::size_t i = 0; i < selected.size(); ++i)
          selected[i] = IsNonZero(ConvertVoxel<T>(voxels[i]));
      },
      std::integer_sequence<unsigned int, 3>{});
    return selected;
  }

  /** A new image on the grid of `reference` (region, origin, spacing, direction), allocated. */
  template <typename TOutput, typename TReference>
  typename TOutput::Pointer NewImageOnGrid(const TReference *reference, bool zeroFill)
  {
    auto image = TOutput::New();
    image->SetRegions(reference->GetLargestPossibleRegion());
    image->SetOrigin(reference->GetOrigin());
    image->SetSpacing(reference->GetSpacing());
    image->SetDirection(reference->GetDirection());
    image->Allocate(zeroFill);
    return image;
  }

  /** Adds `found` to `count`, or throws and leaves `count` as it was when the total needs more than
   *  32 bits. */
  inline void AddCount(std::uint64_t found, unsigned int &count)
  {
    if (found > std::numeric_limits<unsigned int>::max() - static_cast<std::uint64_t>(count))
      vexoThrow() << OperationText("CountVoxel", CLUtil::CountOverflowText);
    count += static_cast<unsigned int>(found);
  }

  /** The element radius per axis for `radius` and the plane value. */
  inline std::array<std::int64_t, 3> ElementRadii(std::int64_t radius, CLUtil::MorphologicalDimensions d)
  {
    std::array<std::int64_t, 3> radii{radius, radius, radius};
    switch (static_cast<int>(d))
    {
      case CLUtil::PlaneXY:
      case 3:
        radii[2] = 0;
        break;
      case CLUtil::PlaneXZ:
        radii[1] = 0;
        break;
      case CLUtil::PlaneYZ:
        radii[0] = 0;
        break;
      default:
        break;
    }
    return radii;
  }

  /** Runs one element-based morphology filter on the typed view and hands its result over; the
   *  binary filters take 1 as their foreground. */
  template <template <typename, typename, typename> class TFilter, bool VBinary, typename TPixel>
  void RunElementFilter(itk::Image<TPixel, 3> *source, Image::Pointer &result, int radius, CLUtil::MorphologicalDimensions d)
  {
    using ImageType = itk::Image<TPixel, 3>;
    using ElementType = itk::BinaryBallStructuringElement<TPixel, 3>;
    ElementType element;
    CLUtil::BuildStructuringElement(element, d, radius);
    auto filter = TFilter<ImageType, ImageType, ElementType>::New();
    filter->SetKernel(element);
    filter->SetInput(source);
    if constexpr (VBinary)
      filter->SetForegroundValue(TPixel(1));
    filter->Update();
    ItkImageToVexoImage(filter->GetOutput(), result);
  }
} // namespace vexo::clutil

namespace vexo
{
  // Counting and labels.

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkCountVoxel(itk::Image<TPixel, VDimension> *image, unsigned int &count)
  {
    const TPixel *voxels = image->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(image);
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < n; ++i)
      found += voxels[i] > TPixel(0) ? 1 : 0;
    clutil::AddCount(found, count);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkCountVoxel(itk::Image<TPixel, VDimension> *image, std::map<unsigned int, unsigned int> &counts)
  {
    const TPixel *voxels = image->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(image);
    std::map<unsigned int, std::uint64_t> found;
    if constexpr (std::is_integral_v<TPixel> && sizeof(TPixel) <= 2)
    {
      // A table over every value of the type is cheaper than a map search per voxel.
      using Unsigned = std::make_unsigned_t<TPixel>;
      std::vector<std::uint64_t> histogram(std::size_t(1) << (8 * sizeof(TPixel)));
      for (std::size_t i = 0; i < n; ++i)
        ++histogram[static_cast<Unsigned>(voxels[i])];
      for (std::size_t value = 0; value < histogram.size(); ++value)
        if (histogram[value] > 0)
          found[clutil::LabelKey(static_cast<TPixel>(static_cast<Unsigned>(value)))] += histogram[value];
    }
    else
    {
      for (std::size_t i = 0; i < n; ++i)
        ++found[clutil::LabelKey(voxels[i])];
    }
    // Every total is checked before the first one is changed.
    for (const auto &[key, number] : found)
    {
      const auto it = counts.find(key);
      const std::uint64_t before = it == counts.end() ? 0 : it->second;
      if (number > std::numeric_limits<unsigned int>::max() - before)
        vexoThrow() << clutil::OperationText("CountVoxel", CountOverflowText);
    }
    for (const auto &[key, number] : found)
      counts[key] += static_cast<unsigned int>(number);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkCountVoxel(itk::Image<TPixel, VDimension> *image, TPixel label, unsigned int &count)
  {
    const TPixel *voxels = image->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(image);
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < n; ++i)
      found += voxels[i] == label ? 1 : 0;
    clutil::AddCount(found, count);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkMergeLabels(itk::Image<TPixel, VDimension> *image, const std::map<unsigned int, unsigned int> &labelTable)
  {
    if (labelTable.empty())
      return;
    // The view shares the caller's voxels: the labels change in the caller's image.
    TPixel *voxels = image->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(image);
    for (std::size_t i = 0; i < n; ++i)
    {
      const auto it = labelTable.find(clutil::LabelKey(voxels[i]));
      if (it != labelTable.end())
        voxels[i] = clutil::LabelValue<TPixel>(it->second);
    }
  }

  template <typename TPixel>
  void CLUtil::itkGrabLabel(itk::Image<TPixel, 3> *image, Image::Pointer &outImage, unsigned int label)
  {
    using MaskType = itk::Image<unsigned short, 3>;
    auto mask = clutil::NewImageOnGrid<MaskType>(image, false);
    const TPixel value = clutil::LabelValue<TPixel>(label);
    const TPixel *voxels = image->GetBufferPointer();
    unsigned short *out = mask->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(image);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = voxels[i] == value ? 1 : 0;
    ItkImageToVexoImage(mask.GetPointer(), outImage);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkInsertLabel(itk::Image<TPixel, VDimension> *mask, Image::Pointer &labelImage, unsigned int label)
  {
    const TPixel *voxels = mask->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(mask);
    if (labelImage.IsNull())
    {
      quolog::PseudoStream(quolog::Info, InsertLabelLogFile, InsertLabelLogLine, InsertLabelLogFunction) << InitializeNewImageText;
      using ImageType = itk::Image<TPixel, VDimension>;
      auto target = clutil::NewImageOnGrid<ImageType>(mask, true);
      const TPixel value = clutil::LabelValue<TPixel>(label);
      TPixel *out = target->GetBufferPointer();
      for (std::size_t i = 0; i < n; ++i)
        if (clutil::IsNonZero(voxels[i]))
          out[i] = value;
      ItkImageToVexoImage(target.GetPointer(), labelImage);
      return;
    }
    clutil::CheckSecondImageSize("InsertLabel", labelImage, mask);
    // The label image is dispatched on its own, after the mask: its type may differ from the mask's.
    std::vector<bool> selected(n);
    for (std::size_t i = 0; i < n; ++i)
      selected[i] = clutil::IsNonZero(voxels[i]);
    InsertLabelAt(selected, labelImage, label);
  }

  // Masks.

  template <typename TPixel>
  void CLUtil::itkConnectedComponentsImage(itk::Image<TPixel, 3> *image,
                                           Image::Pointer &mask,
                                           Image::Pointer &outImage,
                                           unsigned int &componentCount)
  {
    using ImageType = itk::Image<TPixel, 3>;
    using LabelImageType = itk::Image<unsigned short, 3>;
    auto filter = itk::ConnectedComponentImageFilter<ImageType, LabelImageType, LabelImageType>::New();
    // Without a mask the filter takes every non-zero voxel, as a mask of ones would.
    LabelImageType::Pointer itkMask;
    if (mask.IsNotNull())
    {
      clutil::CheckSecondImageSize("ConnectedComponentsImage", mask, image);
      CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);
      filter->SetMaskImage(itkMask);
    }
    filter->SetInput(image);
    filter->SetBackgroundValue(0);
    filter->Update();
    componentCount = static_cast<unsigned int>(filter->GetObjectCount());
    ItkImageToVexoImage(filter->GetOutput(), outImage);
  }

  template <typename TPixel>
  void CLUtil::itkLogicalAndImages(itk::Image<TPixel, 3> *imageA, const Image::Pointer &imageB, Image::Pointer &outImage)
  {
    using ImageType = itk::Image<TPixel, 3>;
    clutil::RequireImage("LogicalAndImages", imageB, NoSecondImageText);
    clutil::CheckSecondImageSize("LogicalAndImages", imageB, imageA);
    const std::vector<bool> second = clutil::NonZeroAs<TPixel>(imageB);
    auto output = clutil::NewImageOnGrid<ImageType>(imageA, false);
    const TPixel *a = imageA->GetBufferPointer();
    TPixel *out = output->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(imageA);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = clutil::IsNonZero(a[i]) && second[i] ? a[i] : TPixel(0);
    ItkImageToVexoImage(output.GetPointer(), outImage);
  }

  template <typename TPixel>
  void CLUtil::itkCreateCheckerboardMask(itk::Image<TPixel, 3> *image, Image::Pointer &outImage)
  {
    using ImageType = itk::Image<TPixel, 3>;
    auto output = clutil::NewImageOnGrid<ImageType>(image, false);
    const auto size = image->GetLargestPossibleRegion().GetSize();
    const TPixel *in = image->GetBufferPointer();
    TPixel *out = output->GetBufferPointer();
    std::size_t i = 0;
    for (std::size_t z = 0; z < size[2]; ++z)
      for (std::size_t y = 0; y < size[1]; ++y)
        for (std::size_t x = 0; x < size[0]; ++x, ++i)
          out[i] = (x + y + z) % 2 == 0 ? in[i] : TPixel(0);
    ItkImageToVexoImage(output.GetPointer(), outImage);
  }

  template <typename TPixel>
  void CLUtil::itkInterpolateCheckerboardPrediction(itk::Image<TPixel, 3> *checkerboardPrediction,
                                                    Image::Pointer &checkerboardMask,
                                                    Image::Pointer &outImage)
  {
    using ImageType = itk::Image<TPixel, 3>;
    clutil::RequireImage("InterpolateCheckerboardPrediction", checkerboardMask, NoMaskText);
    clutil::CheckSecondImageSize("InterpolateCheckerboardPrediction", checkerboardMask, checkerboardPrediction);
    const std::vector<bool> sampled = clutil::NonZeroAs<TPixel>(checkerboardMask);
    auto output = clutil::NewImageOnGrid<ImageType>(checkerboardPrediction, false);

    const auto size = checkerboardPrediction->GetLargestPossibleRegion().GetSize();
    const std::size_t strides[3] = {1, size[0], size[0] * size[1]};
    const TPixel *prediction = checkerboardPrediction->GetBufferPointer();
    TPixel *out = output->GetBufferPointer();
    std::size_t i = 0;
    for (std::size_t z = 0; z < size[2]; ++z)
      for (std::size_t y = 0; y < size[1]; ++y)
        for (std::size_t x = 0; x < size[0]; ++x, ++i)
        {
          if (sampled[i])
          {
            out[i] = prediction[i];
            continue;
          }
          // The mean over the sampled face neighbours inside the image.
          const std::size_t position[3] = {x, y, z};
          double sum = 0.0;
          int count = 0;
          for (unsigned int axis = 0; axis < 3; ++axis)
          {
            if (position[axis] > 0 && sampled[i - strides[axis]])
            {
              sum += static_cast<double>(prediction[i - strides[axis]]);
              ++count;
            }
            if (position[axis] + 1 < size[axis] && sampled[i + strides[axis]])
            {
              sum += static_cast<double>(prediction[i + strides[axis]]);
              ++count;
            }
          }
          if (count == 0)
            out[i] = TPixel(0);
          else if constexpr (std::is_integral_v<TPixel>)
            out[i] = ToPixelValue<TPixel>((sum + 0.5) / count);
          else
            out[i] = static_cast<TPixel>(sum / count);
        }
    ItkImageToVexoImage(output.GetPointer(), outImage);
  }

  template <typename TPixel>
  void CLUtil::itkProbabilityMap(itk::Image<TPixel, 3> *sourceImage, double mean, double standardDeviation, Image::Pointer &outImage)
  {
    using OutputType = itk::Image<double, 3>;
    auto output = clutil::NewImageOnGrid<OutputType>(sourceImage, false);
    const double doubledVariance = (standardDeviation + standardDeviation) * standardDeviation;
    const double factor = 1.0 / (std::sqrt(6.283185307179586) * standardDeviation);
    const TPixel *in = sourceImage->GetBufferPointer();
    double *out = output->GetBufferPointer();
    const std::size_t n = clutil::VoxelCount(sourceImage);
    for (std::size_t i = 0; i < n; ++i)
    {
      const double d = static_cast<double>(in[i]) - mean;
      out[i] = std::exp(-((d * d) / doubledVariance)) * factor;
    }
    ItkImageToVexoImage(output.GetPointer(), outImage);
  }

  // Morphology.

  template <typename TPixel>
  void CLUtil::BuildStructuringElement(itk::BinaryBallStructuringElement<TPixel, 3> &element, MorphologicalDimensions d, int radius)
  {
    // The callers have rejected a negative radius: the element's radius is unsigned.
    const std::array<std::int64_t, 3> radii = clutil::ElementRadii(radius, d);
    typename itk::BinaryBallStructuringElement<TPixel, 3>::RadiusType elementRadius;
    for (unsigned int axis = 0; axis < 3; ++axis)
      elementRadius[axis] = static_cast<itk::SizeValueType>(radii[axis]);
    element.SetRadius(elementRadius);
    element.CreateStructuringElement();
  }

  template <typename TPixel>
  void CLUtil::itkClosingBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    clutil::RunElementFilter<itk::BinaryMorphologicalClosingImageFilter, true>(sourceImage, resultImage, radius, d);
  }

  template <typename TPixel>
  void CLUtil::itkDilateBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    clutil::RunElementFilter<itk::BinaryDilateImageFilter, true>(sourceImage, resultImage, radius, d);
  }

  template <typename TPixel>
  void CLUtil::itkErodeBinary(itk::Image<TPixel, 3> *sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    clutil::RunElementFilter<itk::BinaryErodeImageFilter, true>(sourceImage, resultImage, radius, d);
  }

  template <typename TPixel>
  void CLUtil::itkDilateGrayscale(itk::Image<TPixel, 3> *image, int radius, MorphologicalDimensions d, Image::Pointer &outImage)
  {
    clutil::RunElementFilter<itk::GrayscaleDilateImageFilter, false>(image, outImage, radius, d);
  }

  template <typename TPixel>
  void CLUtil::itkErodeGrayscale(itk::Image<TPixel, 3> *image, int radius, MorphologicalDimensions d, Image::Pointer &outImage)
  {
    clutil::RunElementFilter<itk::GrayscaleErodeImageFilter, false>(image, outImage, radius, d);
  }

  template <typename TPixel>
  void CLUtil::itkFillHoleGrayscale(itk::Image<TPixel, 3> *image, Image::Pointer &outImage)
  {
    using ImageType = itk::Image<TPixel, 3>;
    auto filter = itk::GrayscaleFillholeImageFilter<ImageType, ImageType>::New();
    filter->SetInput(image);
    filter->Update();
    ItkImageToVexoImage(filter->GetOutput(), outImage);
  }

  // Gaussian family: the voxel-feature program's chains, compiled once in VexoCLVoxelFeatureChains.

  template <typename TPixel>
  void CLUtil::itkGaussianFilter(itk::Image<TPixel, 3> *image, Image::Pointer &smoothed, double variance)
  {
    ComputeGaussianImage(image, variance, smoothed);
  }

  template <typename TPixel>
  void CLUtil::itkDifferenceOfGaussianFilter(itk::Image<TPixel, 3> *image, Image::Pointer &smoothed, double variance1, double variance2)
  {
    ComputeDifferenceOfGaussianImage(image, variance1, variance2, smoothed);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkLaplacianOfGaussianFilter(itk::Image<TPixel, VDimension> *image, Image::Pointer &smoothed, double variance)
  {
    ComputeLaplacianOfGaussianImage(image, variance, smoothed);
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkHessianOfGaussianFilter(itk::Image<TPixel, VDimension> *image, double variance, std::vector<Image::Pointer> &out)
  {
    // Computed into images of their own first, so that a failure appends nothing.
    std::vector<Image::Pointer> eigenvalues;
    for (unsigned int i = 0; i < VDimension; ++i)
      eigenvalues.push_back(Image::New());
    ComputeHessianEigenvalueImages(image, variance, eigenvalues);
    out.insert(out.end(), eigenvalues.begin(), eigenvalues.end());
  }

  template <typename TPixel, unsigned int VDimension>
  void CLUtil::itkLocalHistogram(itk::Image<TPixel, VDimension> *image, std::vector<Image::Pointer> &out, int bins, int size)
  {
    std::vector<Image::Pointer> counts;
    ComputeAutoRangeLocalHistogramImages(image, counts, bins, size);
    out.insert(out.end(), counts.begin(), counts.end());
  }
} // namespace vexo

/** The morphology of one pixel type: compiled where the prefix is empty, declared where it is
 *  extern (where the operations dispatch). */
#define VEXO_CLUTIL_MORPHOLOGY_INSTANCES(prefix, T)                                                                                   \
  prefix template void vexo::CLUtil::itkClosingBinary<T>(itk::Image<T, 3> *, vexo::Image::Pointer &, int, vexo::CLUtil::MorphologicalDimensions);   \
  prefix template void vexo::CLUtil::itkDilateBinary<T>(itk::Image<T, 3> *, vexo::Image::Pointer &, int, vexo::CLUtil::MorphologicalDimensions);    \
  prefix template void vexo::CLUtil::itkErodeBinary<T>(itk::Image<T, 3> *, vexo::Image::Pointer &, int, vexo::CLUtil::MorphologicalDimensions);     \
  prefix template void vexo::CLUtil::itkDilateGrayscale<T>(itk::Image<T, 3> *, int, vexo::CLUtil::MorphologicalDimensions, vexo::Image::Pointer &); \
  prefix template void vexo::CLUtil::itkErodeGrayscale<T>(itk::Image<T, 3> *, int, vexo::CLUtil::MorphologicalDimensions, vexo::Image::Pointer &);  \
  prefix template void vexo::CLUtil::itkFillHoleGrayscale<T>(itk::Image<T, 3> *, vexo::Image::Pointer &);

#endif
