// The iterative inverse source and the two field-inversion functors: hand-worked searches, affine
// fields whose inverse is known in closed form, and the null settings of the generated transforms.
#include "orvinversioninstances.h"
#include "orvfieldbyfieldinversionfunctor.h"
#include "orvfieldbymodelinversionfunctor.h"
#include "orvprecachedregistrationkernel.h"
#include "orvcoretesthelpers.h"

#include "itkiterativeinversetransformtodisplacementfieldsource.h"
#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkAffineTransform.h>
#include <itkIdentityTransform.h>
#include <itkTranslationTransform.h>
#include <vnl/algo/vnl_matrix_inverse.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace orvtest;

namespace
{
  template <unsigned int D>
  using FieldType = itk::Image<itk::Vector<double, D>, D>;
  template <unsigned int D>
  using SourceType = itk::orv::IterativeInverseTransformToDisplacementFieldSource<FieldType<D>, double>;
  template <unsigned int D>
  using Descriptor = orv::core::FieldRepresentationDescriptor<D>;

  template <unsigned int D>
  itk::Size<D> FilledSize(unsigned int points)
  {
    itk::Size<D> size;
    size.Fill(points);
    return size;
  }

  /** A grid of N points per axis at `spacing` from `origin`, identity direction. */
  template <unsigned int D>
  struct Grid
  {
    unsigned int points;
    double spacing;
    itk::Point<double, D> origin;

    // The descriptor takes a physical size, so it gets points * spacing, one spacing more than the
    // distance between the first and last point. For 32 points at 0.5 that is 16, while the points
    // themselves span 15.5.
    typename Descriptor<D>::Pointer descriptor() const
    {
      auto grid = Descriptor<D>::New();
      typename Descriptor<D>::SpacingType spacings;
      spacings.Fill(spacing);
      grid->setSpacing(spacings);
      grid->setSize(typename Descriptor<D>::SizeType(points * spacing));
      grid->setOrigin(origin);
      return grid;
    }

    // Leaves out any direction matrix, which holds only because the grids here have identity
    // direction. On Grid32 the index (2, 0) gives (4, -2).
    itk::Point<double, D> point(const itk::Index<D> &index) const
    {
      itk::Point<double, D> p;
      for (unsigned int d = 0; d < D; ++d)
        p[d] = origin[d] + spacing * index[d];
      return p;
    }

    /** Every grid point's index farther than `margin` (mm) from each border. */
    std::vector<itk::Index<D>> interior(double margin) const
    {
      std::vector<itk::Index<D>> indices;
      itk::ImageRegion<D> region;
      region.SetSize(FilledSize<D>(points));
      itk::Index<D> index;
      index.Fill(0);
      const auto total = region.GetNumberOfPixels();
      for (itk::SizeValueType n = 0; n < total; ++n)
      {
        // Reads n as a number in base `points`, the first axis being the lowest digit, so one loop
        // visits the whole grid in any dimension. With 32 points per axis, n = 35 gives the index
        // (3, 1).
        itk::SizeValueType rest = n;
        bool inside = true;
        for (unsigned int d = 0; d < D; ++d)
        {
          index[d] = static_cast<itk::IndexValueType>(rest % points);
          rest /= points;
          const double fromStart = spacing * index[d];
          const double fromEnd = spacing * (points - 1 - index[d]);
          // Both comparisons are strict, so a point exactly at the margin is left out. Callers
          // that want it included pass a margin smaller by 1e-9.
          inside = inside && fromStart > margin && fromEnd > margin;
        }
        if (inside)
          indices.push_back(index);
      }
      return indices;
    }
  };

  /** u(x) = A (x - c) + b and its inverse displacement w(y) = (I + A)^-1 (y - c - b) + c - y. */
  template <unsigned int D>
  struct AffineDisplacement
  {
    // A has no unit: it is the gradient of the displacement, and the transform's matrix is I + A.
    // The inverse exists only while I + A can be inverted, which the small entries used in these
    // tests ensure.
    vnl_matrix_fixed<double, D, D> A;
    vnl_vector_fixed<double, D> b;
    vnl_vector_fixed<double, D> c;

    itk::Vector<double, D> forward(const itk::Point<double, D> &x) const
    {
      const vnl_vector_fixed<double, D> u = A * (x.GetVnlVector() - c) + b;
      return itk::Vector<double, D>(u.data_block());
    }

    // Solves y = x + A (x - c) + b for x. Subtracting c on both sides gives y - c - b = (I + A)(x
    // - c), hence the inverse matrix and the c added back; the result is x - y because a field
    // stores displacements, not positions.
    itk::Vector<double, D> inverse(const itk::Point<double, D> &y) const
    {
      vnl_matrix_fixed<double, D, D> identityPlusA = A;
      for (unsigned int d = 0; d < D; ++d)
        identityPlusA(d, d) += 1.0;
      const vnl_vector_fixed<double, D> x = vnl_matrix_inverse<double>(identityPlusA.as_ref()).as_matrix() * (y.GetVnlVector() - c - b) + c;
      return itk::Vector<double, D>((x - y.GetVnlVector()).data_block());
    }

    /** The exact transform x + u(x). */
    typename itk::AffineTransform<double, D>::Pointer model() const
    {
      auto transform = itk::AffineTransform<double, D>::New();
      typename itk::AffineTransform<double, D>::MatrixType matrix(A);
      for (unsigned int d = 0; d < D; ++d)
        matrix(d, d) += 1.0;
      transform->SetMatrix(matrix);
      // Expanding x + A (x - c) + b gives (I + A) x + (b - A c), so the offset has to absorb the
      // centre c. Passing b alone would be right only for c = 0.
      const vnl_vector_fixed<double, D> offset = b - A * c;
      transform->SetOffset(typename itk::AffineTransform<double, D>::OutputVectorType(offset.data_block()));
      return transform;
    }

    /** The largest |u| over the grid's corners, where an affine displacement is largest. */
    double largest(const Grid<D> &grid) const
    {
      double largest = 0.0;
      // Bit d of `corner` picks the first or the last point on axis d: in 2-D, corner 2 is index 0
      // in x and points - 1 in y. Corners are enough because the norm of an affine function is
      // convex, so its maximum over a box lies at one of them.
      for (unsigned int corner = 0; corner < (1u << D); ++corner)
      {
        itk::Index<D> index;
        for (unsigned int d = 0; d < D; ++d)
          index[d] = (corner >> d & 1u) ? grid.points - 1 : 0;
        largest = std::max(largest, forward(grid.point(index)).GetNorm());
      }
      return largest;
    }
  };

  // Samples u at each grid point into a new image. Callers name D explicitly, since a lambda is
  // not a std::function and the compiler cannot deduce D through that parameter.
  template <unsigned int D>
  typename FieldType<D>::Pointer SampledField(const Grid<D> &grid, const std::function<itk::Vector<double, D>(const itk::Point<double, D> &)> &u)
  {
    auto field = FieldType<D>::New();
    field->SetRegions(FilledSize<D>(grid.points));
    typename FieldType<D>::SpacingType spacing;
    spacing.Fill(grid.spacing);
    field->SetSpacing(spacing);
    field->SetOrigin(grid.origin);
    // Allocate leaves the pixels unset; the loop below covers the whole region, so none stays that
    // way.
    field->Allocate();
    for (itk::ImageRegionIteratorWithIndex<FieldType<D>> it(field, field->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(u(grid.point(it.GetIndex())));
    return field;
  }

  /** A precached kernel mapping through the field. */
  template <unsigned int D>
  typename orv::core::PreCachedRegistrationKernel<D, D>::Pointer FieldKernel(FieldType<D> *field)
  {
    auto transform = itk::GenericVectorFieldTransform<double, D, D>::New();
    transform->SetDisplacementField(field);
    auto kernel = orv::core::PreCachedRegistrationKernel<D, D>::New();
    kernel->setTransformModel(transform);
    return kernel;
  }

  /** The inverse field of u on the grid, field by field (ITK's filter on the sampled field). */
  template <unsigned int D>
  typename FieldType<D>::ConstPointer InverseByField(const Grid<D> &grid, const AffineDisplacement<D> &u)
  {
    const auto field = SampledField<D>(grid, [&](const itk::Point<double, D> &x) { return u.forward(x); });
    const auto kernel = FieldKernel<D>(field);
    auto functor = orv::core::functors::FieldByFieldInversionFunctor<D, D>::New(kernel, grid.descriptor());
    return functor->generateTransform()->GetDisplacementField();
  }

  /** The inverse field of u on the grid, by model (the exact affine transform). */
  template <unsigned int D>
  typename FieldType<D>::ConstPointer InverseByModel(const Grid<D> &grid, const AffineDisplacement<D> &u)
  {
    auto functor = orv::core::functors::FieldByModelInversionFunctor<D, D>::New(u.model(), grid.descriptor());
    return functor->generateTransform()->GetDisplacementField();
  }

  struct Errors
  {
    double inverse = 0.0;   // |w - w_exact|
    double roundTrip = 0.0; // |w(y) + u(y + w(y))|
  };

  /** The worst errors at the given grid points, in mm. */
  template <unsigned int D>
  Errors ErrorsAt(const FieldType<D> &w, const Grid<D> &grid, const AffineDisplacement<D> &u, const std::vector<itk::Index<D>> &indices)
  {
    // The errors start at zero and only grow, so an empty index list reports a perfect inverse. A
    // caller whose margin could swallow the whole grid must check for that first, as
    // CheckRandomAffineFields does.
    Errors errors;
    for (const auto &index : indices)
    {
      const itk::Point<double, D> y = grid.point(index);
      const itk::Vector<double, D> value = w.GetPixel(index);
      errors.inverse = std::max(errors.inverse, (value - u.inverse(y)).GetNorm());
      // If the value misses the exact inverse by e, this residual is (I + A) e. The two errors are
      // therefore close in size for a small A, but this one does not depend on the closed-form
      // inverse and so also guards against a mistake in it.
      errors.roundTrip = std::max(errors.roundTrip, (value + u.forward(y + value)).GetNorm());
    }
    return errors;
  }

  // Prepares a source without running it, so that tests can still set iterations, stop value and
  // work units before calling Update. The first axis has its own spacing because the search takes
  // its step length from it; the other axes share spacing1.
  template <unsigned int D>
  typename SourceType<D>::Pointer Source(const itk::Transform<double, D, D> *transform, unsigned int points, double spacing0 = 1.0,
                                         double spacing1 = 1.0)
  {
    auto source = SourceType<D>::New();
    source->SetTransform(transform);
    typename SourceType<D>::SpacingType spacing;
    spacing.Fill(spacing1);
    spacing[0] = spacing0;
    source->SetOutputSpacing(spacing);
    source->SetSize(FilledSize<D>(points));
    return source;
  }

  itk::Vector<double, 2> V(double x, double y)
  {
    itk::Vector<double, 2> v;
    v[0] = x;
    v[1] = y;
    return v;
  }

  // The points run from (3, -2) to (18.5, 13.5). The origin differs per axis and is not zero, so
  // code that ignored the origin or swapped the axes would give visibly wrong inverses.
  const Grid<2> Grid32{32, 0.5, itk::Point<double, 2>(std::array<double, 2>{3.0, -2.0}.data())};
} // namespace

TEST(IterativeInverseTransformSource, WithoutTransformUpdatingThrows)
{
  auto source = SourceType<2>::New();
  const Thrown thrown = ThrownBy([&] { source->Update(); });
  EXPECT_EQ("ExceptionObject", thrown.className);
  // The exception text holds the address of the source between the parentheses, which changes from
  // run to run, so only the parts before and after it are compared.
  EXPECT_TRUE(StartsWith(thrown.description, "itk::ERROR: IterativeInverseTransformToDisplacementFieldSource(")) << thrown.description;
  EXPECT_TRUE(EndsWith(thrown.description, "): \n Transform is missing.")) << thrown.description;
}

TEST(IterativeInverseTransformSource, AnIdentityGivesAZeroField)
{
  const auto identity = itk::IdentityTransform<double, 3>::New();
  auto source = Source<3>(identity, 5);
  source->SetNumberOfIterations(7);
  source->Update();
  const FieldType<3> &field = *source->GetOutput();
  EXPECT_EQ(125u, field.GetLargestPossibleRegion().GetNumberOfPixels());
  // The comparison with zero is exact: under the identity the first guess already solves the
  // equation, and seven allowed iterations must not move it by even a rounding error.
  for (itk::ImageRegionConstIterator<FieldType<3>> it(&field, field.GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    ASSERT_EQ(0.0, it.Get().GetNorm()) << it.GetIndex();
}

// A translation by t = (2, 0) on a 6 x 6 grid of spacing 1: the first guess is -t where x - t lies in
// the field (x0 >= 2) and 0 at x0 = 0 and 1, where T(m) - x = t (error 2). From there the search
// steps by 1 (the spacing) along -x, one step per iteration: error 1 after the first, 0 after the
// second. With a stop value above every error a point still runs one iteration.
TEST(IterativeInverseTransformSource, BorderPointsOfATranslationWalkOneStepPerIteration)
{
  auto translation = itk::TranslationTransform<double, 2>::New();
  translation->SetOffset(V(2.0, 0.0));
  struct Case
  {
    unsigned int iterations;
    double stopValue;
    double borderValue; // x component at x0 = 0 and 1
  };
  // The rows with 2 and 20 iterations expect the same value: once the error is 0, further steps
  // would only make it worse, so the search has to stay at -2 and not walk on to -3.
  const Case cases[] = {
    {0, 0.0, 0.0},  // the first guess
    {1, 0.0, -1.0},
    {2, 0.0, -2.0},
    {20, 0.0, -2.0},
    {20, 1e9, -1.0}, // one iteration only
  };
  for (const Case &c : cases)
  {
    auto source = Source<2>(translation, 6);
    source->SetNumberOfIterations(c.iterations);
    source->SetStopValue(c.stopValue);
    source->Update();
    const FieldType<2> &field = *source->GetOutput();
    for (itk::ImageRegionConstIteratorWithIndex<FieldType<2>> it(&field, field.GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      // Columns 2 to 5 expect -2 in each case, the one without iterations included, because their
      // first guess is already exact. Only columns 0 and 1 show how far the search has come.
      const double expected = it.GetIndex()[0] < 2 ? c.borderValue : -2.0;
      ASSERT_EQ(V(expected, 0.0), it.Get()) << c.iterations << " iterations, stop value " << c.stopValue << ", " << it.GetIndex();
    }
  }
}

// The search steps by the first spacing component on every axis: with spacing (2, 0.5) and a
// translation by (0, 2), a border point of y (guess 0, error 2) reaches -2 in y with one step of 2;
// a step of 0.5 would have reached -0.5.
TEST(IterativeInverseTransformSource, TheStepIsTheFirstSpacingOnEveryAxis)
{
  auto translation = itk::TranslationTransform<double, 2>::New();
  translation->SetOffset(V(0.0, 2.0));
  // The grid reaches only 1.5 in y (3 steps of 0.5), so a shift back by 2 leaves it from any row.
  // That is why the first guess at the tested point is 0 and the single iteration does all the
  // work.
  auto source = Source<2>(translation, 4, 2.0, 0.5);
  source->SetNumberOfIterations(1);
  source->Update();
  EXPECT_EQ(V(0.0, -2.0), source->GetOutput()->GetPixel({{1, 0}}));
  // The step length is taken from the first component, but the output image must still carry the
  // spacing as it was set on each axis.
  EXPECT_EQ(V(2.0, 0.5), source->GetOutput()->GetSpacing());
}

TEST(IterativeInverseTransformSource, OneThreadAndEightGiveTheSameBitsAndAnUnchangedSourceIsNotRerun)
{
  // A field transform is not affine, so the search does not end in a fixed point after one step.
  const Grid<3> grid{12, 1.5, itk::Point<double, 3>(-4.0)};
  // Each component depends on other coordinates than its own, partly through sine and cosine, so
  // neighbouring points need different searches and a mix-up between work units would change the
  // values.
  const auto field = SampledField<3>(grid, [](const itk::Point<double, 3> &x) {
    itk::Vector<double, 3> u;
    u[0] = 0.8 * std::sin(x[1] / 3.0);
    u[1] = 0.5 * std::cos(x[0] / 4.0) * x[2] / 10.0;
    u[2] = 0.3 * x[0] / 5.0;
    return u;
  });
  auto transform = itk::GenericVectorFieldTransform<double, 3, 3>::New();
  transform->SetDisplacementField(field);

  typename FieldType<3>::Pointer results[2];
  const unsigned int workUnits[2] = {1, 8};
  for (int i = 0; i < 2; ++i)
  {
    auto source = Source<3>(transform, 16, 1.2, 1.2);
    source->SetNumberOfIterations(20);
    source->SetNumberOfWorkUnits(workUnits[i]);
    source->Update();
    results[i] = source->GetOutput();
    // The output's modification time serves as a marker for a run: a second Update without any
    // changed setting must leave it as it is, while a regeneration would raise it.
    const itk::ModifiedTimeType updated = results[i]->GetMTime();
    source->Update();
    EXPECT_EQ(updated, results[i]->GetMTime()) << "regenerated without a change";
    // Detaches the image from its source, which is released at the end of this loop pass, so that
    // both results stand alone for the comparison below.
    results[i]->DisconnectPipeline();
  }
  const std::size_t bytes = results[0]->GetLargestPossibleRegion().GetNumberOfPixels() * sizeof(itk::Vector<double, 3>);
  // Comparing bytes is stricter than comparing numbers: even 0.0 against -0.0 would count as a
  // difference. It works on whole pixels because a vector of three doubles holds nothing but its
  // 24 bytes.
  EXPECT_EQ(0, std::memcmp(results[0]->GetBufferPointer(), results[1]->GetBufferPointer(), bytes));
}

TEST(FieldByFieldInversion, AConstantDisplacementInvertsToItsNegative)
{
  const itk::Vector<double, 2> t = V(0.75, -0.4);
  const auto field = SampledField<2>(Grid32, [&](const itk::Point<double, 2> &) { return t; });
  const auto kernel = FieldKernel<2>(field);
  // The inverse has the source field's grid, whatever the functor's representation says.
  const Grid<2> other{5, 2.0, itk::Point<double, 2>(-7.0)};
  auto functor = orv::core::functors::FieldByFieldInversionFunctor<2, 2>::New(kernel, other.descriptor());
  const auto inverse = functor->generateTransform();
  const FieldType<2> &w = *inverse->GetDisplacementField();
  EXPECT_EQ(field->GetLargestPossibleRegion(), w.GetLargestPossibleRegion());
  EXPECT_EQ(field->GetOrigin(), w.GetOrigin());
  EXPECT_EQ(field->GetSpacing(), w.GetSpacing());
  // The exact source point of y is y - t, up to 0.75 mm or 1.5 voxels away, and near the border it
  // falls outside the field, where u is unknown. A margin of 3 voxels avoids that; the 1e-9 keeps
  // the points at exactly 1.5 mm, so indices 3 to 28 are checked.
  for (const auto &index : Grid32.interior(3 * Grid32.spacing - 1e-9))
    ASSERT_NEAR(0.0, (w.GetPixel(index) + t).GetNorm(), 1e-12) << index;
}

// u(x) = A (x - c) + b on the 32 x 32 grid of spacing 0.5 from (3, -2), c its centre; checked at the
// points at least 3 voxels inside.
TEST(FieldInversion, AnAffineFieldInvertsWithinTwoHundredthsOfAVoxel)
{
  AffineDisplacement<2> u;
  u.A(0, 0) = 0.08;
  u.A(0, 1) = -0.05;
  u.A(1, 0) = 0.04;
  u.A(1, 1) = -0.06;
  u.b[0] = 0.4;
  u.b[1] = -0.3;
  // 15.5 is half of the 31 steps between 32 points, which puts c at (10.75, 5.75). Centring the
  // linear part keeps the displacement small on all sides, so that it does not outgrow the margin.
  u.c[0] = 3.0 + 15.5 * 0.5;
  u.c[1] = -2.0 + 15.5 * 0.5;
  // The largest displacement, at the corner (18.5, -2), is about (1.41, 0.48) with a length of
  // 1.49 mm. That is just under the margin of 1.5 mm, so the exact source point of each checked
  // point still lies in the field. Larger entries in A or b need a larger margin.
  const auto interior = Grid32.interior(3 * Grid32.spacing - 1e-9);
  const double voxel = Grid32.spacing;

  const Errors byField = ErrorsAt<2>(*InverseByField<2>(Grid32, u), Grid32, u, interior);
  EXPECT_LT(byField.inverse, 0.02 * voxel);
  EXPECT_LT(byField.roundTrip, 0.02 * voxel);
  const Errors byModel = ErrorsAt<2>(*InverseByModel<2>(Grid32, u), Grid32, u, interior);
  EXPECT_LT(byModel.inverse, 0.02 * voxel);
  EXPECT_LT(byModel.roundTrip, 0.02 * voxel);
}

namespace
{
  /** 50 seeded affine displacements (|A_ij| <= 0.1, |b| <= 1 voxel): both inversions within 0.1
   *  voxel at the points farther from the border than the largest displacement plus one voxel. */
  template <unsigned int D>
  void CheckRandomAffineFields(unsigned int points)
  {
    const Grid<D> grid{points, 0.5, itk::Point<double, D>(1.0)};
    // The fixed seed gives the same cases on each run with the same standard library, so a failing
    // case number can be reproduced. Adding or removing a draw changes all cases after it.
    std::mt19937 engine(20240);
    std::uniform_real_distribution<double> entry(-0.1, 0.1);
    std::uniform_real_distribution<double> shift(-grid.spacing, grid.spacing);
    double worstByField = 0.0;
    double worstByModel = 0.0;
    for (int seed = 0; seed < 50; ++seed)
    {
      AffineDisplacement<D> u;
      // In 3-D a row of I + A has a diagonal of at least 0.9 against at most 0.2 from the other
      // two entries. The matrix is thus diagonally dominant and can be inverted, whatever the
      // draw.
      for (unsigned int i = 0; i < D; ++i)
        for (unsigned int j = 0; j < D; ++j)
          u.A(i, j) = entry(engine);
      // Each component lies within one spacing, but together they can be longer: (0.5, 0.5) has
      // length 0.71. Redrawing until the length fits keeps |b| within one voxel without favouring
      // a direction.
      do
        for (unsigned int i = 0; i < D; ++i)
          u.b[i] = shift(engine);
      while (u.b.two_norm() > grid.spacing);
      for (unsigned int i = 0; i < D; ++i)
        u.c[i] = grid.origin[i] + 0.5 * (points - 1) * grid.spacing;
      // The margin follows each case's own displacement, so source points stay inside the field.
      // In 3-D with 24 points, the linear part is at most about 2.99 mm; with 0.5 for b and 0.5
      // for the extra voxel the margin stays below 4 mm, while the middle points lie 5.5 mm
      // inside.
      const auto interior = grid.interior(u.largest(grid) + grid.spacing);
      // Without points ErrorsAt would return zero and the case would pass unchecked. ASSERT
      // returns from the enclosing function, which is why this helper has to return void.
      ASSERT_FALSE(interior.empty()) << "case " << seed;

      // Dividing by the spacing turns mm into voxels, the unit of the limit: 0.1 voxel is 0.05 mm
      // here.
      const double byField = ErrorsAt<D>(*InverseByField<D>(grid, u), grid, u, interior).inverse / grid.spacing;
      const double byModel = ErrorsAt<D>(*InverseByModel<D>(grid, u), grid, u, interior).inverse / grid.spacing;
      EXPECT_LT(byField, 0.1) << "case " << seed << ", field by field";
      EXPECT_LT(byModel, 0.1) << "case " << seed << ", by model";
      // EXPECT does not leave the loop, so the recorded worst values cover the 50 cases even when
      // one of them breaks the limit.
      worstByField = std::max(worstByField, byField);
      worstByModel = std::max(worstByModel, byModel);
    }
    ::testing::Test::RecordProperty("worst_by_field_voxels", std::to_string(worstByField));
    ::testing::Test::RecordProperty("worst_by_model_voxels", std::to_string(worstByModel));
  }
} // namespace

TEST(FieldInversion, RandomAffineFieldsIn2D) { CheckRandomAffineFields<2>(32); }

// Fewer points per axis than in 2-D, since the cost grows with the cube: 24 per axis are already
// 13824 points, inverted twice in each of 50 cases.
TEST(FieldInversion, RandomAffineFieldsIn3D) { CheckRandomAffineFields<3>(24); }

TEST(FieldInversionFunctors, GiveTheirNullSettingsToTransformAndInterpolator)
{
  using Interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<FieldType<2>, double>;
  const auto field = SampledField<2>(Grid<2>{4, 1.0, itk::Point<double, 2>(0.0)}, [](const itk::Point<double, 2> &) { return V(1, 0); });
  const auto kernel = FieldKernel<2>(field);
  auto translation = itk::TranslationTransform<double, 2>::New();
  const auto grid = Grid<2>{4, 1.0, itk::Point<double, 2>(0.0)}.descriptor();
  // The array keeps both functors under their common base, so one loop can check that they treat
  // the null settings alike. GetPointer hands over the raw pointer, and the base smart pointer
  // takes its reference before the temporary one lets go.
  const orv::core::functors::TransformGenerationFunctor<2, 2>::Pointer functors[] = {
    orv::core::functors::FieldByFieldInversionFunctor<2, 2>::New(kernel, grid).GetPointer(),
    orv::core::functors::FieldByModelInversionFunctor<2, 2>::New(translation, grid).GetPointer(),
  };
  for (const auto &functor : functors)
  {
    // Off by default: the interpolator is still the null-vector-aware one, with the flag off.
    auto transform = functor->generateTransform();
    auto *interpolator = dynamic_cast<const Interpolator *>(transform->GetInterpolator());
    ASSERT_NE(nullptr, interpolator) << functor->GetNameOfClass();
    EXPECT_FALSE(interpolator->UseNullVector);
    EXPECT_FALSE(transform->GetUseNullPoint());

    const itk::Point<double, 2> nullPoint(std::array<double, 2>{-9.0, 7.0}.data());
    // The settings take effect when a transform is generated, so they are followed by a new
    // generateTransform call, which must hand them to the transform and also to its interpolator.
    functor->SetNullPointUsage(true);
    functor->SetNullPoint(nullPoint);
    transform = functor->generateTransform();
    // The interpolator has to be fetched again: the assignment above gave up the earlier
    // transform, and the old raw pointer with it.
    interpolator = dynamic_cast<const Interpolator *>(transform->GetInterpolator());
    ASSERT_NE(nullptr, interpolator);
    EXPECT_TRUE(interpolator->UseNullVector);
    EXPECT_EQ(V(-9.0, 7.0), interpolator->NullVector);
    EXPECT_TRUE(transform->GetUseNullPoint());
    EXPECT_EQ(nullPoint, transform->GetNullPoint());
    // Outside the field a point maps to the null point.
    EXPECT_EQ(nullPoint, transform->TransformPoint(itk::Point<double, 2>(50.0)));
  }
}

TEST(FieldInversionFunctors, AnotherFunctorKeepsSourceGridAndSettingsButNotTheNullSettings)
{
  const auto field = SampledField<2>(Grid<2>{4, 1.0, itk::Point<double, 2>(0.0)}, [](const itk::Point<double, 2> &) { return V(1, 0); });
  const auto kernel = FieldKernel<2>(field);
  const auto grid = Grid<2>{4, 1.0, itk::Point<double, 2>(0.0)}.descriptor();
  auto translation = itk::TranslationTransform<double, 2>::New();

  auto byField = orv::core::functors::FieldByFieldInversionFunctor<2, 2>::New(kernel, grid);
  auto byModel = orv::core::functors::FieldByModelInversionFunctor<2, 2>::New(translation, grid);
  // Sets the null settings through the base class, where both functors share them. They are given
  // values unlike the defaults, so that the checks on the copies can tell a reset from a copy.
  for (orv::core::functors::TransformGenerationFunctor<2, 2> *functor :
       {static_cast<orv::core::functors::TransformGenerationFunctor<2, 2> *>(byField), static_cast<orv::core::functors::TransformGenerationFunctor<2, 2> *>(byModel)})
  {
    functor->SetNullPointUsage(true);
    functor->SetNullPoint(itk::Point<double, 2>(3.0));
  }
  byField->SetNumberOfIterations(7);
  byField->SetStopValue(0.25);
  byModel->SetNumberOfIterations(9);

  // CreateAnother returns a plain LightObject. These smart pointers must outlive the casts below,
  // which yield raw pointers into the same objects and hold no reference.
  const itk::LightObject::Pointer fieldAnother = byField->CreateAnother();
  const itk::LightObject::Pointer modelAnother = byModel->CreateAnother();
  const auto fieldCopy = dynamic_cast<orv::core::functors::FieldByFieldInversionFunctor<2, 2> *>(fieldAnother.GetPointer());
  ASSERT_NE(nullptr, fieldCopy);
  // Comparing addresses shows that the new functor shares the kernel with the first one and does
  // not clone it. The same holds for the transform model and the grid below.
  EXPECT_EQ(kernel.GetPointer(), fieldCopy->getSourceKernel());
  EXPECT_EQ(7u, fieldCopy->GetNumberOfIterations());
  EXPECT_EQ(0.25, fieldCopy->GetStopValue());
  const auto modelCopy = dynamic_cast<orv::core::functors::FieldByModelInversionFunctor<2, 2> *>(modelAnother.GetPointer());
  ASSERT_NE(nullptr, modelCopy);
  EXPECT_EQ(translation.GetPointer(), modelCopy->getTransformModel());
  EXPECT_EQ(9u, modelCopy->GetNumberOfIterations());
  for (const orv::core::functors::TransformGenerationFunctor<2, 2> *copy :
       {static_cast<const orv::core::functors::TransformGenerationFunctor<2, 2> *>(fieldCopy), static_cast<const orv::core::functors::TransformGenerationFunctor<2, 2> *>(modelCopy)})
  {
    EXPECT_EQ(grid.GetPointer(), copy->getInFieldRepresentation());
    EXPECT_FALSE(copy->GetNullPointUsage());
    // The unset null point is the lowest double on each axis. The extra parentheses are needed
    // because the macro would otherwise split its arguments at the comma in the template list.
    EXPECT_EQ((itk::Point<double, 2>(std::numeric_limits<double>::lowest())), copy->GetNullPoint());
  }
}

TEST(FieldInversionFunctors, RefuseWhatTheyCannotInvert)
{
  const auto grid = Grid<2>{4, 1.0, itk::Point<double, 2>(0.0)}.descriptor();
  // This kernel does have a transform model, but an affine one, so it reaches the check for a
  // displacement field and not the one for a missing kernel.
  auto affineKernel = orv::core::PreCachedRegistrationKernel<2, 2>::New();
  affineKernel->setTransformModel(itk::AffineTransform<double, 2>::New());
  auto translation = itk::TranslationTransform<double, 2>::New();
  using ByField = orv::core::functors::FieldByFieldInversionFunctor<2, 2>;
  using ByModel = orv::core::functors::FieldByModelInversionFunctor<2, 2>;
  // These two functors are built ahead of the table because their addresses are part of the
  // expected messages, and the object named in the message must be the one that is called.
  const auto withoutKernel = ByField::New(nullptr, grid);
  const auto withoutGrid = ByModel::New(translation, nullptr);
  struct Case
  {
    const char *name;
    std::function<void()> call;
    std::string start;
    std::string end;
  };
  // The last row expects the message of the inverse source: the by-model functor passes a missing
  // transform on, and the error arises when the source is updated. Its object is created inside
  // the functor, so the address is unknown and only start and end can be given.
  const Case cases[] = {
    {"source kernel without field", [&] { ByField::New(affineKernel, grid)->generateTransform(); }, "Exception: Error. Cannot generate inverted field. Passed source kernel has no DisplacementFieldTransform instance as transform model.", ""},
    {"no source kernel", [&] { withoutKernel->generateTransform(); }, ThrowPrefix("FieldByFieldInversionFunctor", withoutKernel.GetPointer()), "Error. Cannot generate inverted field. Functor has no source kernel."},
    {"no field representation", [&] { withoutGrid->generateTransform(); }, ThrowPrefix("FieldByModelInversionFunctor", withoutGrid.GetPointer()), "Error. Cannot generate inverted field. Functor has no field representation."},
    {"no transform model", [&] { ByModel::New(nullptr, grid)->generateTransform(); }, "itk::ERROR: IterativeInverseTransformToDisplacementFieldSource(", "\n Transform is missing."},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ThrownBy(c.call);
    EXPECT_TRUE(StartsWith(thrown.description, c.start)) << c.name << ": " << thrown.description;
    EXPECT_TRUE(EndsWith(thrown.description, c.end)) << c.name << ": " << thrown.description;
  }
}
