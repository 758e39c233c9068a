#ifndef XRAYPROJECTIONS_HXX
#define XRAYPROJECTIONS_HXX

#include "xrayprojections.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <itkMultiThreaderBase.h>

#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoitkimageimport.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"

namespace vexo
{
  namespace xray
  {
    /** max(0, (v + 1024) / 1000); NaN stays NaN. The sum is exact in double for every integer
     *  type (in int it would overflow, in unsigned int wrap); a float sums in single precision. */
    template <typename T>
    inline double ProjectionValue(T value)
    {
      double sum;
      if constexpr (std::is_same_v<T, float>)
        sum = static_cast<double>(value + 1024.0f);
      else
        sum = static_cast<double>(value) + 1024.0;
      const double p = sum / 1000.0;
      return p < 0.0 ? 0.0 : p;
    }

    /** The contribution of a voxel, from a table for the types of at most 16 bits. */
    template <typename T>
    class Contribution
    {
    public:
      Contribution(double replaced, bool invert) : m_Replaced(replaced), m_Invert(invert)
      {
        if constexpr (Tabled)
        {
          m_Table.resize(std::size_t(1) << (8 * sizeof(T)));
          for (std::size_t k = 0; k < m_Table.size(); ++k)
            m_Table[k] = ProjectionValue(static_cast<T>(static_cast<Index>(k)));
        }
      }
      double Plain(T value) const
      {
        if constexpr (Tabled)
          return m_Table[static_cast<Index>(value)];
        else
          return ProjectionValue(value);
      }
      /** The value with the mask voxel's verdict: replaced when inside (outside when inverted). */
      double Masked(double plain, unsigned char mask) const { return (mask != 0) != m_Invert ? m_Replaced : plain; }

    private:
      static constexpr bool Tabled = std::is_integral_v<T> && sizeof(T) <= 2;
      using Index = std::make_unsigned_t<std::conditional_t<std::is_integral_v<T>, T, int>>;
      std::vector<double> m_Table;
      double m_Replaced;
      bool m_Invert;
    };
  } // namespace xray

  template <typename TImage>
  void ComputeXRayProjections(const TImage *image, Image::Pointer mask, std::string output, ProjectionParameters parameters)
  {
    constexpr unsigned int D = TImage::ImageDimension;
    static_assert(D == 2 || D == 3, "a CT image has two or three dimensions");
    using PixelType = typename TImage::PixelType;
    using MaskType = itk::Image<unsigned char, D>;
    using ProjectionType = itk::Image<double, 2>;

    // The voxels are read by offset from the buffer's start, mask and CT alike.
    const auto size = image->GetLargestPossibleRegion().GetSize();
    if (image->GetBufferedRegion() != image->GetLargestPossibleRegion())
      vexoThrow() << "ComputeXRayProjections: the CT image holds only part of its voxels in memory";
    CheckMaskSize(xray::MaskSizeText, mask.GetPointer(), size);

    StagedFiles files;
    for (const char *suffix : xray::ProjectionSuffixes)
      files.Add(output + suffix);

    // An unsigned char mask is read in place; other types are converted.
    typename MaskType::Pointer maskView;
    try
    {
      const Image *constMask = mask.GetPointer();
      if (constMask->GetPixelType() == ScalarPixelTypeOf<unsigned char>())
        maskView = ToItkImage<MaskType>(constMask);
      else
        CastToItkImage(constMask, maskView);
    }
    catch (const AccessByItkException &error)
    {
      throw std::runtime_error(std::string(xray::MaskTypeText) + error.what());
    }

    const auto &spacing = image->GetSpacing();
    const std::size_t nx = size[0];
    const std::size_t ny = size[1];
    const double sx = spacing[0];
    const double sy = spacing[1];
    // A 2-D CT is one slice; its projections across the missing axis get the spacing 1.0.
    std::size_t nz = 1;
    double sz = 1.0;
    if constexpr (D == 3)
    {
      nz = size[2];
      sz = spacing[2];
    }

    // Unmasked z, y, x sums, then masked: (size, spacing) of each, in file order.
    const std::array<std::array<std::size_t, 2>, 3> sizes = {{{nx, ny}, {nx, nz}, {ny, nz}}};
    const std::array<std::array<double, 2>, 3> spacings = {{{sx, sy}, {sx, sz}, {sy, sz}}};
    std::array<ProjectionType::Pointer, 6> projections;
    for (std::size_t k = 0; k < projections.size(); ++k)
    {
      ProjectionType::SizeType projectionSize = {{sizes[k % 3][0], sizes[k % 3][1]}};
      ProjectionType::SpacingType projectionSpacing;
      projectionSpacing[0] = spacings[k % 3][0];
      projectionSpacing[1] = spacings[k % 3][1];
      projections[k] = ProjectionType::New();
      projections[k]->SetRegions(ProjectionType::RegionType(projectionSize));
      projections[k]->Allocate();
      projections[k]->FillBuffer(0.0);
      projections[k]->SetSpacing(projectionSpacing);
    }

    const float replacedSum = parameters.zeroValue + 1024.0f;
    const xray::Contribution<PixelType> contribution(std::max(0.0, static_cast<double>(replacedSum) / 1000.0), parameters.invert);
    const PixelType *ct = image->GetBufferPointer();
    const unsigned char *masked = maskView->GetBufferPointer();
    double *alongZ = projections[0]->GetBufferPointer();
    double *alongY = projections[1]->GetBufferPointer();
    double *alongX = projections[2]->GetBufferPointer();
    double *maskedAlongZ = projections[3]->GetBufferPointer();
    double *maskedAlongY = projections[4]->GetBufferPointer();
    double *maskedAlongX = projections[5]->GetBufferPointer();

    // Every projection pixel receives its voxels in ascending order along its axis, as in one
    // x-outermost walk, so the sums are the same to the last bit. Work is split so that each pixel
    // has one owner: by rows y for the z and x sums, by slices z for the y sums. Rows are read in
    // memory order (x fastest).
    const auto threads = itk::MultiThreaderBase::New();
    threads->ParallelizeArray(
      0,
      ny,
      [&](itk::SizeValueType y) {
        double *zRow = alongZ + y * nx;
        double *maskedZRow = maskedAlongZ + y * nx;
        for (std::size_t z = 0; z < nz; ++z)
        {
          const std::size_t offset = nx * (y + ny * z);
          // Each (y, z) pixel of the x sums is reached by this row alone: it starts at 0.
          double xSum = 0.0;
          double maskedXSum = 0.0;
          for (std::size_t x = 0; x < nx; ++x)
          {
            const double p = contribution.Plain(ct[offset + x]);
            const double r = contribution.Masked(p, masked[offset + x]);
            zRow[x] += p;
            xSum += p;
            maskedZRow[x] += r;
            maskedXSum += r;
          }
          alongX[y + ny * z] = xSum;
          maskedAlongX[y + ny * z] = maskedXSum;
        }
      },
      nullptr);
    threads->ParallelizeArray(
      0,
      nz,
      [&](itk::SizeValueType z) {
        double *yRow = alongY + z * nx;
        double *maskedYRow = maskedAlongY + z * nx;
        for (std::size_t y = 0; y < ny; ++y)
        {
          const std::size_t offset = nx * (y + ny * z);
          for (std::size_t x = 0; x < nx; ++x)
          {
            const double p = contribution.Plain(ct[offset + x]);
            yRow[x] += p;
            maskedYRow[x] += contribution.Masked(p, masked[offset + x]);
          }
        }
      },
      nullptr);

    const std::vector<std::string> targets = files.Targets();
    for (std::size_t k = 0; k < projections.size(); ++k)
    {
      // Shares the projection's memory, which `projections` keeps until the end.
      Image::Pointer projection = ImportItkImageByReference(projections[k].GetPointer());
      files.Save(projection, targets[k]);
    }
    files.Publish();
  }
} // namespace vexo

#endif
