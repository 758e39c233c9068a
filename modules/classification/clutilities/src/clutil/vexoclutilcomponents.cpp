// vexo::CLUtil: connected components.

#include "vexoclutil.hxx"

namespace vexo
{
  // Labels the connected components of an image by passing its typed view from Dispatch3D to
  // itkConnectedComponentsImage, which also receives the caller's mask, outImage and
  // componentCount.
  void CLUtil::ConnectedComponentsImage(Image::Pointer &image,
                                        Image::Pointer &mask,
                                        Image::Pointer &outImage,
                                        unsigned int &componentCount)
  {
    clutil::Dispatch3D("ConnectedComponentsImage", image, [&](auto *view) {
      itkConnectedComponentsImage(view, mask, outImage, componentCount);
    });
  }
} // namespace vexo
