/*
 * Checks the FSL conversion against translations worked out by hand, against a second computation
 * that follows single voxels without the matrix product under test, and by identities that must
 * hold, such as one grid converted to itself. Descriptors come from a small builder, and the
 * reference computation reads them directly to get world points and FSL coordinates. Mirrored and
 * unmirrored images both occur, since the sign of the index-to-world determinant decides how x is
 * treated. The last test feeds input that has no result and compares the whole error text.
 */
#include "orvcoretesthelpers.h"
#include "orvfslmatrixconverter.h"

#include <vnl/vnl_inverse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvtest;

namespace
{
  template <unsigned int D>
  using Converter = orv::algorithm::fsl::MatrixConverter<D>;
  template <unsigned int D>
  using Descriptor = orv::core::FieldRepresentationDescriptor<D>;
  template <unsigned int D>
  using Matrix = typename Converter<D>::MatrixType;

  /** A descriptor: extent, spacing, origin (as many values as axes) and direction (row by row, or
   *  the identity when empty). */
  template <unsigned int D>
  typename Descriptor<D>::Pointer Grid(const std::vector<double> &size, const std::vector<double> &spacing,
                                       const std::vector<double> &origin = {}, const std::vector<double> &direction = {})
  {
    // The vectors must hold at least D values, or D * D for a direction, because they are indexed
    // without a check; only an empty origin or direction has a default.
    auto grid = Descriptor<D>::New();
    typename Descriptor<D>::SizeType extent;
    typename Descriptor<D>::SpacingType spacings;
    typename Descriptor<D>::PointType start;
    typename Descriptor<D>::DirectionType axes;
    axes.SetIdentity();
    for (unsigned int i = 0; i < D; ++i)
    {
      extent[i] = size[i];
      spacings[i] = spacing[i];
      start[i] = origin.empty() ? 0.0 : origin[i];
      // For D = 3, value 5 goes to row 1, column 2. With no direction given the loop ends at once
      // and the identity set above remains.
      for (unsigned int j = 0; j < D && !direction.empty(); ++j)
        axes[i][j] = direction[i * D + j];
    }
    grid->setSize(extent);
    grid->setSpacing(spacings);
    grid->setOrigin(start);
    grid->setDirection(axes);
    return grid;
  }

  template <unsigned int D>
  Matrix<D> Identity()
  {
    Matrix<D> identity;
    identity.set_identity();
    return identity;
  }

  template <unsigned int D>
  Matrix<D> Translation(const std::vector<double> &t)
  {
    Matrix<D> matrix = Identity<D>();
    for (unsigned int i = 0; i < D; ++i)
      matrix(i, D) = t[i];
    return matrix;
  }

  template <unsigned int D>
  double LargestDifference(const Matrix<D> &a, const Matrix<D> &b)
  {
    return (a - b).absolute_value_max();
  }

  /** FSL's definition voxel by voxel, independent of the matrix product: the RAS world point of a
   *  (real-valued) index, and its FSL coordinates (index times spacing, x mirrored as
   *  (N - 1 - i) dx when the index-to-RAS matrix has a positive determinant). */
  template <unsigned int D>
  struct FslImage
  {
    // A reference, not a smart pointer: the descriptor has to outlive this object.
    const Descriptor<D> &grid;

    vnl_matrix_fixed<double, D, D> linear() const
    {
      vnl_matrix_fixed<double, D, D> m;
      for (unsigned int i = 0; i < D; ++i)
        for (unsigned int j = 0; j < D; ++j)
          m(i, j) = (i < 2 ? -1.0 : 1.0) * grid.getDirection()[i][j] * grid.getSpacing()[j];
      return m;
    }

    bool mirrored() const { return vnl_det(linear()) > 0.0; }
    // The small addend keeps a quotient that rounding leaves just under a whole number from losing
    // a point, so 9.6 / 1.2 counts as 8.
    double pointsAlongX() const { return std::floor(grid.getSize()[0] / grid.getSpacing()[0] + 1e-9); }

    vnl_vector_fixed<double, D> world(const vnl_vector_fixed<double, D> &index) const
    {
      vnl_vector_fixed<double, D> origin;
      for (unsigned int i = 0; i < D; ++i)
        origin[i] = (i < 2 ? -1.0 : 1.0) * grid.getOrigin()[i];
      return linear() * index + origin;
    }

    vnl_vector_fixed<double, D> fslOfIndex(const vnl_vector_fixed<double, D> &index) const
    {
      vnl_vector_fixed<double, D> f;
      for (unsigned int i = 0; i < D; ++i)
        f[i] = index[i] * grid.getSpacing()[i];
      // With 4 points of spacing 2, index 0 gets 6 and index 3 gets 0; the other axes are not
      // mirrored.
      if (mirrored())
        f[0] = (pointsAlongX() - 1.0 - index[0]) * grid.getSpacing()[0];
      return f;
    }

    vnl_vector_fixed<double, D> indexOfFsl(const vnl_vector_fixed<double, D> &f) const
    {
      vnl_vector_fixed<double, D> index;
      for (unsigned int i = 0; i < D; ++i)
        index[i] = f[i] / grid.getSpacing()[i];
      // Solves the mirrored formula of fslOfIndex for the index: with 4 points of spacing 2, 6
      // gives 4 - 1 - 3 = 0.
      if (mirrored())
        index[0] = pointsAlongX() - 1.0 - f[0] / grid.getSpacing()[0];
      return index;
    }
  };

  /** For voxels i of A: the RAS matrix must take A's world point of i to B's world point of the
   *  index j whose FSL coordinates the FSL matrix carries to those of i. */
  template <unsigned int D>
  void CheckAgainstFslDefinition(const Descriptor<D> &a, const Descriptor<D> &b, const Matrix<D> &fsl)
  {
    const Matrix<D> ras = Converter<D>::convertFSLToRAS(fsl, &a, &b);
    const FslImage<D> imageA{a};
    const FslImage<D> imageB{b};
    const Matrix<D> fslInverse = vnl_inverse(fsl);
    const unsigned int voxels = D == 2 ? 25 : 125;
    for (unsigned int n = 0; n < voxels; ++n)
    {
      vnl_vector_fixed<double, D> i;
      unsigned int rest = n;
      // The base-5 digits of n, doubled, are the index: 38 has the digits 3, 2, 1 from the lowest
      // and gives (6, 4, 2). Values reach 8, which may lie outside a grid; the mappings are
      // affine, so they must agree there too.
      for (unsigned int d = 0; d < D; ++d, rest /= 5)
        i[d] = 2.0 * (rest % 5);
      const vnl_vector_fixed<double, D> fA = imageA.fslOfIndex(i);
      vnl_vector_fixed<double, D + 1> homogeneous;
      for (unsigned int d = 0; d < D; ++d)
        homogeneous[d] = fA[d];
      homogeneous[D] = 1.0;
      const vnl_vector_fixed<double, D + 1> fB = fslInverse * homogeneous;
      vnl_vector_fixed<double, D> fslB;
      for (unsigned int d = 0; d < D; ++d)
        fslB[d] = fB[d];
      // The point may fall between voxels of B, so the index stays real-valued and is not rounded.
      const vnl_vector_fixed<double, D> expected = imageB.world(imageB.indexOfFsl(fslB));

      const vnl_vector_fixed<double, D> worldA = imageA.world(i);
      // The last component is still the 1 set above; without it the translation of the RAS matrix
      // would drop out.
      for (unsigned int d = 0; d < D; ++d)
        homogeneous[d] = worldA[d];
      const vnl_vector_fixed<double, D + 1> mapped = ras * homogeneous;
      for (unsigned int d = 0; d < D; ++d)
        EXPECT_NEAR(expected[d], mapped[d], 1e-9) << "index " << i << ", axis " << d;
    }
  }
} // namespace

// Identity FSL matrix, identity linear parts: each case gives a translation only. A of spacing
// (2, 1, 1) and extent 8 holds N = 4 points along x, B of spacing 1 and extent 5 holds 5. For a
// mirrored image x_FSL = (N - 1 - i) dx, x_RAS = -i dx: x_FSL = x_RAS + (N - 1) dx, so a point of A
// at x_RAS = -2i has x_FSL(A) = 6 - 2i = x_FSL(B) = 4 - j, hence j = 2i - 2 and x_RAS(B) = 2 - 2i:
// RAS translation +2, ITK (LPS) -2. With B mirrored by its direction (det W_B < 0), B is not flipped:
// x_FSL(B) = j and x_RAS(B) = +j = 6 - 2i: translation +6.
TEST(FslMatrixConverter, HandWorkedTranslations)
{
  const auto a3 = Grid<3>({8, 3, 3}, {2, 1, 1});
  const auto b3 = Grid<3>({5, 3, 3}, {1, 1, 1});
  // Direction x of -1 makes the RAS linear part diag(1, -1, 1), whose determinant is negative,
  // hence no mirroring of B.
  const auto mirroredB3 = Grid<3>({5, 3, 3}, {1, 1, 1}, {}, {-1, 0, 0, 0, 1, 0, 0, 0, 1});
  const auto a2 = Grid<2>({8, 3}, {2, 1});
  const auto b2 = Grid<2>({5, 3}, {1, 1});
  struct Case
  {
    const char *name;
    // 2-D and 3-D matrices are different types; reducing each comparison to one number lets them
    // share a table.
    std::function<double()> rasDifference;
    std::function<double()> itkDifference;
  };
  const Case cases[] = {
    {"3-D, both flipped",
     [&] { return LargestDifference<3>(Translation<3>({2, 0, 0}), Converter<3>::convertFSLToRAS(Identity<3>(), a3, b3)); },
     [&] {
       return LargestDifference<3>(Translation<3>({-2, 0, 0}),
                                   Converter<3>::convertRASToITKTrans(Converter<3>::convertFSLToRAS(Identity<3>(), a3, b3)));
     }},
    {"3-D, B mirrored",
     [&] { return LargestDifference<3>(Translation<3>({6, 0, 0}), Converter<3>::convertFSLToRAS(Identity<3>(), a3, mirroredB3)); },
     [&] {
       return LargestDifference<3>(Translation<3>({-6, 0, 0}),
                                   Converter<3>::convertRASToITKTrans(Converter<3>::convertFSLToRAS(Identity<3>(), a3, mirroredB3)));
     }},
    {"2-D, both flipped",
     [&] { return LargestDifference<2>(Translation<2>({2, 0}), Converter<2>::convertFSLToRAS(Identity<2>(), a2, b2)); },
     [&] {
       return LargestDifference<2>(Translation<2>({-2, 0}), Converter<2>::convertRASToITKTrans(Converter<2>::convertFSLToRAS(Identity<2>(), a2, b2)));
     }},
  };
  for (const Case &c : cases)
  {
    EXPECT_NEAR(0.0, c.rasDifference(), 1e-12) << c.name;
    EXPECT_NEAR(0.0, c.itkDifference(), 1e-12) << c.name;
  }
}

TEST(FslMatrixConverter, OneDescriptorTwiceWithTheIdentityGivesTheIdentity)
{
  const double c = std::cos(0.4), s = std::sin(0.4);
  // A rotation has determinant +1 and so gives a mirrored image; the -1 in the next grid's last
  // axis turns the sign. In 2-D, {c, s, s, -c} has determinant -c * c - s * s = -1 and does the
  // same.
  const auto flipped3 = Grid<3>({10, 12, 5}, {0.5, 1.5, 2.5}, {-30, 12, 7}, {c, -s, 0, s, c, 0, 0, 0, 1});
  const auto unflipped3 = Grid<3>({10, 12, 5}, {0.5, 1.5, 2.5}, {-30, 12, 7}, {c, -s, 0, s, c, 0, 0, 0, -1});
  const auto flipped2 = Grid<2>({10, 12}, {0.5, 1.5}, {-30, 12}, {c, -s, s, c});
  const auto unflipped2 = Grid<2>({10, 12}, {0.5, 1.5}, {-30, 12}, {c, s, s, -c});
  // With one grid and the identity the product shrinks to W S^-1 F F S W^-1, and F F is the
  // identity, mirrored or not. The origin has to cancel as well.
  for (const auto *grid : {flipped3.GetPointer(), unflipped3.GetPointer()})
    EXPECT_NEAR(0.0, LargestDifference<3>(Identity<3>(), Converter<3>::convertFSLToRAS(Identity<3>(), grid, grid)), 1e-12);
  for (const auto *grid : {flipped2.GetPointer(), unflipped2.GetPointer()})
    EXPECT_NEAR(0.0, LargestDifference<2>(Identity<2>(), Converter<2>::convertFSLToRAS(Identity<2>(), grid, grid)), 1e-12);
}

TEST(FslMatrixConverter, AgreesWithFslsDefinitionVoxelByVoxel)
{
  // A rotated about z and anisotropic (mirrored by FSL), B rotated about x and mirrored by its
  // direction (not mirrored by FSL); the FSL matrix scales, shears and shifts.
  const double c = std::cos(0.5236), s = std::sin(0.5236);
  const auto a3 = Grid<3>({9.6, 14, 20}, {1.2, 0.7, 2.5}, {-40, 25, -12}, {c, -s, 0, s, c, 0, 0, 0, 1});
  const auto b3 = Grid<3>({16, 16, 12}, {2, 1, 1.5}, {10, -5, 3}, {-1, 0, 0, 0, c, -s, 0, s, c});
  // A point of B goes to x_A = 1.3 x + 0.15 y + 4. The linear part has determinant 1.3 * 0.8 * 1.1
  // = 1.144, so the inverse exists.
  Matrix<3> fsl3 = Identity<3>();
  fsl3(0, 0) = 1.3;
  fsl3(1, 1) = 0.8;
  fsl3(2, 2) = 1.1;
  fsl3(0, 1) = 0.15;
  fsl3(2, 0) = -0.1;
  fsl3(0, 3) = 4.0;
  fsl3(1, 3) = -2.5;
  fsl3(2, 3) = 7.0;
  CheckAgainstFslDefinition<3>(*a3, *b3, fsl3);
  // Swapped, so that the mirrored image is now the target: the first call tests mirroring on the
  // side of A, this one on the side of B.
  CheckAgainstFslDefinition<3>(*b3, *a3, fsl3);

  const auto a2 = Grid<2>({9.6, 14}, {1.2, 0.7}, {-40, 25}, {c, -s, s, c});
  const auto b2 = Grid<2>({16, 16}, {2, 1}, {10, -5}, {c, s, s, -c});
  Matrix<2> fsl2 = Identity<2>();
  fsl2(0, 0) = 0.9;
  fsl2(1, 1) = 1.4;
  fsl2(1, 0) = 0.2;
  fsl2(0, 2) = -3.0;
  fsl2(1, 2) = 6.5;
  CheckAgainstFslDefinition<2>(*a2, *b2, fsl2);
  CheckAgainstFslDefinition<2>(*b2, *a2, fsl2);
}

TEST(FslMatrixConverter, RasToItkTwiceGivesTheInput)
{
  Matrix<3> m3;
  Matrix<2> m2;
  // All entries differ, 1 to 16 here and 1 to 9 below, so a sign or position mixed up shows in the
  // result.
  for (unsigned int i = 0; i < 4; ++i)
    for (unsigned int j = 0; j < 4; ++j)
      m3(i, j) = 1.0 + i * 4 + j;
  for (unsigned int i = 0; i < 3; ++i)
    for (unsigned int j = 0; j < 3; ++j)
      m2(i, j) = 1.0 + i * 3 + j;
  // Exact comparison works because changing signs does not round. The last row is not that of an
  // affine matrix, which does not matter for this property.
  EXPECT_EQ(m3, Converter<3>::convertRASToITKTrans(Converter<3>::convertRASToITKTrans(m3)));
  EXPECT_EQ(m2, Converter<2>::convertRASToITKTrans(Converter<2>::convertRASToITKTrans(m2)));
  // Q M Q with Q = diag(-1, -1, 1, 1) on the entries of an affine matrix.
  const Matrix<3> itk3 = Converter<3>::convertRASToITKTrans(m3);
  // (0, 1) belongs to two negated axes and (2, 3) to none, so both keep their sign; the other 3-D
  // entries checked have one and change.
  EXPECT_EQ(2.0, itk3(0, 1));
  EXPECT_EQ(-3.0, itk3(0, 2));
  EXPECT_EQ(-4.0, itk3(0, 3));
  EXPECT_EQ(-9.0, itk3(2, 0));
  EXPECT_EQ(12.0, itk3(2, 3));
  const Matrix<2> itk2 = Converter<2>::convertRASToITKTrans(m2);
  EXPECT_EQ(m2.extract(2, 2), itk2.extract(2, 2)) << "the 2-D linear block is unchanged";
  EXPECT_EQ(-3.0, itk2(0, 2));
  EXPECT_EQ(-6.0, itk2(1, 2));
}

TEST(FslMatrixConverter, RefusesInputWithoutResult)
{
  // A valid partner for the faulty descriptors, so that the refusal can only come from the other
  // one.
  const auto good = Grid<3>({8, 3, 3}, {2, 1, 1});
  const double nan = std::nan("");
  const auto zeroSpacing = Grid<3>({8, 3, 3}, {2, 0, 1});
  const auto negativeSpacing = Grid<3>({8, 3, 3}, {-2, 1, 1});
  const auto nanSpacing = Grid<3>({8, 3, 3}, {2, 1, nan});
  const auto infiniteOrigin = Grid<3>({8, 3, 3}, {2, 1, 1}, {0, std::numeric_limits<double>::infinity(), 0});
  // Rows 0 and 1 are equal, so the determinant is exactly 0 although every value is finite.
  const auto degenerate = Grid<3>({8, 3, 3}, {2, 1, 1}, {}, {1, 0, 0, 1, 0, 0, 0, 0, 1});
  // Extent 1 at spacing 2 holds 0 points, and the identity direction makes the image mirrored, the
  // case in which the points along x are needed.
  const auto noPoint = Grid<3>({1, 3, 3}, {2, 1, 1});
  Matrix<3> singular = Identity<3>();
  singular(1, 1) = 0.0;
  Matrix<3> withNaN = Identity<3>();
  withNaN(0, 3) = nan;
  const std::string reason = "Exception: Error: cannot convert FSL matrix. Reason: ";
  struct Case
  {
    const char *name;
    std::function<void()> call;
    std::string description;
  };
  // Faulty descriptors stand as A in some cases and as B in others, because the text names the
  // descriptor. The last case passes null for both: A is examined first and so is the one named.
  const Case cases[] = {
    {"no descriptor A", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), nullptr, good); }, reason + "descriptor A is not set."},
    {"no descriptor B", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), good, nullptr); }, reason + "descriptor B is not set."},
    {"zero spacing", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), zeroSpacing, good); },
     reason + "spacing of axis 1 of descriptor A is not a positive finite number: 0"},
    {"negative spacing", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), good, negativeSpacing); },
     reason + "spacing of axis 0 of descriptor B is not a positive finite number: -2"},
    {"NaN spacing", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), nanSpacing, good); },
     reason + "spacing of axis 2 of descriptor A is not a positive finite number: nan"},
    {"infinite origin", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), good, infiniteOrigin); },
     reason + "descriptor B holds a value that is not a finite number."},
    {"degenerate direction", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), degenerate, good); },
     reason + "the index-to-world matrix of descriptor A is singular."},
    {"flipped without grid point along x", [&] { Converter<3>::convertFSLToRAS(Identity<3>(), good, noPoint); },
     reason + "descriptor B holds no grid point along x (size 1, spacing 2)."},
    {"singular FSL matrix", [&] { Converter<3>::convertFSLToRAS(singular, good, good); }, reason + "the FSL matrix is singular."},
    {"FSL matrix with NaN", [&] { Converter<3>::convertFSLToRAS(withNaN, good, good); },
     reason + "the FSL matrix holds a value that is not a finite number."},
    {"2-D, no descriptor", [&] { Converter<2>::convertFSLToRAS(Identity<2>(), nullptr, nullptr); }, reason + "descriptor A is not set."},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ThrownBy(c.call);
    EXPECT_EQ("orv::ExceptionObject", thrown.className) << c.name;
    EXPECT_EQ(c.description, thrown.description) << c.name;
  }
}
