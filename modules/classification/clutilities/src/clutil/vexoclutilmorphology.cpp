// vexo::CLUtil: the morphology operations. Their per-type work is compiled in
// vexoclutilmorphology8to16bit.cpp and vexoclutilmorphology32to64bit.cpp.

#include "vexoclutil.hxx"

// Runs binary and grayscale morphology on an image's typed view, after checking that the
// structuring element has a usable size. The extern lines stop the templates from being
// instantiated here, so each pixel type listed needs a matching line without extern in one of the
// compiled instance files, or linking fails.
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, char)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, unsigned char)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, short)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, unsigned short)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, int)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, unsigned int)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, float)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(extern, double)

namespace vexo
{
  namespace
  {
    /** Throws for a negative radius or an element beyond 2^31 voxels, before ITK sizes it: its
     *  unsigned radius and voxel count would wrap around. */
    void CheckElement(const char *operation, std::int64_t radius, CLUtil::MorphologicalDimensions d)
    {
      // The radius arrives in 64 bits so that int and unsigned callers both keep their value: an
      // unsigned 3000000000 is refused as too large instead of turning negative.
      if (radius < 0 || radius > std::numeric_limits<int>::max())
        vexoThrow() << clutil::OperationText(operation, CLUtil::InvalidRadiusText) << radius;
      // The product is taken in double, where it cannot wrap around. With the same radius on three
      // axes, 644 gives 1289^3 = 2141700569 voxels and passes, while 645 gives 1291^3 = 2151685171
      // and throws. An axis of radius 0 contributes a factor of 1.
      double voxels = 1.0;
      for (std::int64_t axisRadius : clutil::ElementRadii(radius, d))
        voxels *= 2.0 * static_cast<double>(axisRadius) + 1.0;
      if (voxels > 2147483648.0)
        vexoThrow() << clutil::OperationText(operation, CLUtil::ElementTooLargeText) << radius;
    }
  } // namespace

  void CLUtil::ClosingBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    // Must come before the dispatch, as the helper hands the radius on to ITK.
    CheckElement("ClosingBinary", radius, d);
    clutil::Dispatch3D("ClosingBinary", sourceImage, [&](auto *view) { itkClosingBinary(view, resultImage, radius, d); });
  }

  void CLUtil::DilateBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    CheckElement("DilateBinary", radius, d);
    clutil::Dispatch3D("DilateBinary", sourceImage, [&](auto *view) { itkDilateBinary(view, resultImage, radius, d); });
  }

  void CLUtil::ErodeBinary(Image::Pointer &sourceImage, Image::Pointer &resultImage, int radius, MorphologicalDimensions d)
  {
    CheckElement("ErodeBinary", radius, d);
    clutil::Dispatch3D("ErodeBinary", sourceImage, [&](auto *view) { itkErodeBinary(view, resultImage, radius, d); });
  }

  void CLUtil::DilateGrayscale(Image::Pointer &image, unsigned int radius, MorphologicalDimensions d, Image::Pointer &outImage)
  {
    CheckElement("DilateGrayscale", radius, d);
    // The cast to int keeps the value, because CheckElement has already thrown for a radius above
    // the int maximum.
    clutil::Dispatch3D("DilateGrayscale", image, [&](auto *view) { itkDilateGrayscale(view, static_cast<int>(radius), d, outImage); });
  }

  void CLUtil::ErodeGrayscale(Image::Pointer &image, unsigned int radius, MorphologicalDimensions d, Image::Pointer &outImage)
  {
    CheckElement("ErodeGrayscale", radius, d);
    clutil::Dispatch3D("ErodeGrayscale", image, [&](auto *view) { itkErodeGrayscale(view, static_cast<int>(radius), d, outImage); });
  }

  void CLUtil::FillHoleGrayscale(Image::Pointer &image, Image::Pointer &outImage)
  {
    // No CheckElement here: the operation takes no radius.
    clutil::Dispatch3D("FillHoleGrayscale", image, [&](auto *view) { itkFillHoleGrayscale(view, outImage); });
  }
} // namespace vexo
