// vexo::CLUtil::Transform: the voxels under a mask as a matrix column, and a column back as an image
// on the mask's grid. The four instances (int and double, both directions) are compiled here only.

// The operations' shared template code (vexoclutil.hxx) is left out: it includes ITK headers that
// bring ITK's own copy of Eigen, which clashes with the system's Eigen used here.
#include "vexoclutil.h"

#include <Eigen/Core>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"

namespace vexo
{
  namespace
  {
    /** "vexo::CLUtil::Transform<text>". */
    std::string ErrorText(const char *text) { return std::string(CLUtil::OperationPrefix) + "Transform" + text; }

    void RequireImage(const Image::Pointer &image, const char *text)
    {
      if (image.IsNull())
        vexoThrow() << ErrorText(text);
    }

    /** One flag per mask voxel, first axis fastest: its value is above 0 in the mask's own type. One
     *  rule for counting and walking, so that no row is left unset or written twice. */
    struct MaskSelection
    {
      std::vector<bool> selected;
      std::size_t count = 0;
      itk::Size<3> size;
    };

    MaskSelection SelectUnderMask(const Image::Pointer &mask)
    {
      RequireImage(mask, CLUtil::NoMaskText);
      MaskSelection selection;
      AccessByItk<ScalarPixelTypes>(
        static_cast<const Image *>(mask.GetPointer()),
        [&](auto *view) {
          using PixelType = typename std::remove_pointer_t<decltype(view)>::PixelType;
          const PixelType *voxels = view->GetBufferPointer();
          selection.size = view->GetLargestPossibleRegion().GetSize();
          selection.selected.resize(view->GetLargestPossibleRegion().GetNumberOfPixels());
          for (std::size_t i = 0; i < selection.selected.size(); ++i)
          {
            const bool under = voxels[i] > PixelType(0);
            selection.selected[i] = under;
            selection.count += under ? 1 : 0;
          }
        },
        std::integer_sequence<unsigned int, 3>{});
      return selection;
    }
  } // namespace

  template <typename T>
  CLUtil::MatrixType<T> CLUtil::Transform(const Image::Pointer &image, const Image::Pointer &mask)
  {
    RequireImage(image, NoImageText);
    const MaskSelection selection = SelectUnderMask(mask);
    MatrixType<T> column(static_cast<Eigen::Index>(selection.count), 1);
    AccessByItk<ScalarPixelTypes>(
      static_cast<const Image *>(image.GetPointer()),
      [&](auto *view) {
        using PixelType = typename std::remove_pointer_t<decltype(view)>::PixelType;
        CheckMaskSize(ErrorText(MaskSizeMismatchText).c_str(), mask.GetPointer(),
                      view->GetLargestPossibleRegion().GetSize());
        const Functor::CastPixelValue<PixelType, T> convert;
        const PixelType *voxels = view->GetBufferPointer();
        Eigen::Index row = 0;
        for (std::size_t i = 0; i < selection.selected.size(); ++i)
          if (selection.selected[i])
            column(row++, 0) = convert(voxels[i]);
      },
      std::integer_sequence<unsigned int, 3>{});
    return column;
  }

  template <typename T>
  Image::Pointer CLUtil::Transform(const MatrixType<T> &matrix, const Image::Pointer &mask)
  {
    RequireImage(mask, NoMaskText);
    Image::Pointer result;
    AccessByItk<ScalarPixelTypes>(
      static_cast<const Image *>(mask.GetPointer()),
      [&](auto *view) {
        using PixelType = typename std::remove_pointer_t<decltype(view)>::PixelType;
        const PixelType *voxels = view->GetBufferPointer();
        const std::size_t n = view->GetLargestPossibleRegion().GetNumberOfPixels();
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i)
          count += voxels[i] > PixelType(0) ? 1 : 0;
        if (static_cast<std::size_t>(matrix.rows()) != count)
          vexoThrow() << ErrorText(SampleCountMismatchText) << " (" << matrix.rows()
                      << " rows, " << count << " voxels under the mask)";
        if (count > 0 && matrix.cols() < 1)
          vexoThrow() << ErrorText(NoColumnText);

        auto output = itk::Image<T, 3>::New();
        output->SetRegions(view->GetLargestPossibleRegion());
        output->SetOrigin(view->GetOrigin());
        output->SetSpacing(view->GetSpacing());
        output->SetDirection(view->GetDirection());
        output->Allocate();
        T *out = output->GetBufferPointer();
        Eigen::Index row = 0;
        for (std::size_t i = 0; i < n; ++i)
          out[i] = voxels[i] > PixelType(0) ? matrix(row++, 0) : T(0);
        result = AdoptItkImageMemory(output.GetPointer(), nullptr, nullptr, false);
      },
      std::integer_sequence<unsigned int, 3>{});
    return result;
  }

  static_assert(std::is_same_v<CLUtil::MatrixType<int>, Eigen::MatrixXi> && std::is_same_v<CLUtil::MatrixType<double>, Eigen::MatrixXd>);

  template Eigen::MatrixXi CLUtil::Transform<int>(const Image::Pointer &, const Image::Pointer &);
  template Eigen::MatrixXd CLUtil::Transform<double>(const Image::Pointer &, const Image::Pointer &);
  template Image::Pointer CLUtil::Transform<int>(const Eigen::MatrixXi &, const Image::Pointer &);
  template Image::Pointer CLUtil::Transform<double>(const Eigen::MatrixXd &, const Image::Pointer &);
} // namespace vexo
