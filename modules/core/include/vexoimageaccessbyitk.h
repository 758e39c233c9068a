#ifndef VEXOIMAGEACCESSBYITK_H
#define VEXOIMAGEACCESSBYITK_H

#include <itkImage.h>

#include <sstream>
#include <string>
#include <utility>

#include "vexoaccessbyitkexception.h"
#include "vexocoreimage.h"
#include "vexoimagetoitk.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** Texts of the dispatch's errors. */
  constexpr const char *AccessByItkDimensionPrefix = "Dimension ";
  constexpr const char *AccessByItkDimensionInfix = " is not in ";
  constexpr const char *AccessByItkSupportedDimensions = "(2)(3)";
  constexpr const char *AccessByItkPixelTypePrefix = "Pixel type ";
  constexpr const char *AccessByItkSupportedPixelTypes =
    " is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)";

  /** A list of scalar pixel types, in the order the dispatch tries them. */
  template <typename... T>
  struct PixelTypeSeq
  {
  };
  using ScalarPixelTypes = PixelTypeSeq<int, unsigned int, short, unsigned short, char, unsigned char, double, float>;

  namespace detail
  {
    template <typename T, unsigned int D, typename ImagePtr, typename F>
    bool TryAccess(ImagePtr image, const PixelType &type, F &f)
    {
      if (!(type == ScalarPixelTypeOf<T>(type.GetNumberOfComponents())) || image->GetDimension() != D)
        return false;
      typename itk::Image<T, D>::Pointer view = ToItkImage<itk::Image<T, D>>(image);
      f(view.GetPointer());
      return true;
    }

    template <typename ImagePtr, typename F, unsigned int... Ds, typename... Ts>
    bool TryAll(ImagePtr image, const PixelType &type, F &f, std::integer_sequence<unsigned int, Ds...>, PixelTypeSeq<Ts...>)
    {
      bool matched = false;
      // Each type is tried for every dimension before the next type; the fold stops at the first match.
      auto tryType = [&](auto tag) {
        using T = typename decltype(tag)::type;
        return ((matched = TryAccess<T, Ds>(image, type, f)) || ...);
      };
      (void)((tryType(std::common_type<Ts>{})) || ...);
      return matched;
    }
  } // namespace detail

  /** The pixel-type dispatch: finds the (T, D) of `image` among the scalar types in `Types` and the
   *  dimensions in `Dims`, views the image as itk::Image<T,D> sharing its voxels, and calls
   *  `f(itk::Image<T,D>*)` once (read access for a const image, write access otherwise). Dimensions are tested first; an unsupported image throws
   *  AccessByItkException before `f` runs. Exceptions from the view or from `f` pass through. */
  template <typename Types = ScalarPixelTypes, typename ImagePtr, unsigned int... Dims, typename F>
  void AccessByItk(ImagePtr image, F &&f, std::integer_sequence<unsigned int, Dims...> dims)
  {
    const PixelType type = image->GetPixelType(0);
    if (((image->GetDimension() != Dims) && ...))
    {
      std::ostringstream message;
      message << AccessByItkDimensionPrefix << image->GetDimension() << AccessByItkDimensionInfix;
      ((message << "(" << Dims << ")"), ...);
      throw AccessByItkException(message.str());
    }
    if (!detail::TryAll(image, type, f, dims, Types{}))
      throw AccessByItkException(std::string(AccessByItkPixelTypePrefix) + image->GetPixelType(0).GetPixelTypeAsString() +
                                 AccessByItkSupportedPixelTypes);
  }

  /** The standard dispatch over the eight scalar types in 2-D and 3-D; the view holds write access. */
  template <typename F>
  void AccessByItk(Image *image, F &&f)
  {
    AccessByItk<ScalarPixelTypes>(image, std::forward<F>(f), std::integer_sequence<unsigned int, 2, 3>{});
  }

  /** The same with a view under read access. */
  template <typename F>
  void AccessByItk(const Image *image, F &&f)
  {
    AccessByItk<ScalarPixelTypes>(image, std::forward<F>(f), std::integer_sequence<unsigned int, 2, 3>{});
  }
} // namespace vexo

#endif
