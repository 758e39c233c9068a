/*
 * Tests how a registration hands points to its two kernels and how it holds them. The direct
 * kernel maps moving points to target space and the inverse kernel maps target points back. Either
 * may be missing, in which case the mapping fails and the output is zeroed. The second test
 * follows reference counts and modification times while the direct kernel is set, replaced and
 * removed.
 */
#include "orvnullregistrationkernel.h"
#include "orvprecachedregistrationkernel.h"
#include "orvregistration.h"

#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace orv::core;

namespace
{
  using Point2 = itk::Point<double, 2>;
  using Point3 = itk::Point<double, 3>;
}

TEST(Registration, ReportsItsDimensionsAndMapsThroughItsKernels)
{
  auto registration = Registration<2, 3>::New();
  EXPECT_EQ(2u, registration->getMovingDimensions());
  EXPECT_EQ(3u, registration->getTargetDimensions());
  EXPECT_STREQ("Registration", registration->GetNameOfClass());
  std::ostringstream print;
  registration->Print(print);
  EXPECT_NE(std::string::npos, print.str().find("MovingDimensions: 2\n"));
  EXPECT_NE(std::string::npos, print.str().find("TargetDimensions: 3\n"));

  // Without kernels nothing maps and nothing is limited.
  Point3 target(5.0);
  Point2 moving(5.0);
  EXPECT_FALSE(registration->mapMovingPoint(moving, target));
  EXPECT_EQ(Point3(0.0), target);
  EXPECT_FALSE(registration->mapTargetPoint(Point3(1.0), moving));
  EXPECT_EQ(Point2(0.0), moving);
  EXPECT_FALSE(registration->isMovingRepresentationLimited());
  EXPECT_FALSE(registration->isTargetRepresentationLimited());

  // A null kernel maps nothing either: the output is zeroed.
  registration->assignDirectKernel(NullRegistrationKernel<2, 3>::New());
  // The mapping before has already zeroed the point, so it is filled again.
  target.Fill(5.0);
  EXPECT_FALSE(registration->mapMovingPoint(moving, target));
  EXPECT_EQ(Point3(0.0), target);

  auto square = Registration<2, 2>::New();
  auto shift = itk::TranslationTransform<double, 2>::New();
  // The vector is filled with 1.5 in both components, so (1, 1) maps to (2.5, 2.5), which double
  // holds exactly.
  shift->SetOffset(itk::Vector<double, 2>(1.5));
  auto kernel = PreCachedRegistrationKernel<2, 2>::New();
  kernel->setTransformModel(shift);
  square->assignInverseKernel(kernel);
  Point2 mapped;
  EXPECT_TRUE(square->mapTargetPoint(Point2(1.0), mapped));
  EXPECT_EQ(Point2(2.5), mapped);
}

TEST(Registration, AssigningAKernelReplacesTheOldOneAndMarksTheRegistrationModified)
{
  auto registration = Registration<3, 3>::New();
  auto first = NullRegistrationKernel<3, 3>::New();
  registration->assignDirectKernel(first);
  EXPECT_EQ(first.GetPointer(), registration->getDirectKernel());
  // One reference is the local pointer, the other the registration's.
  EXPECT_EQ(2, first->GetReferenceCount());

  auto time = registration->GetMTime();
  // Assigning the kernel it already holds still marks the registration as modified.
  registration->assignDirectKernel(first);
  EXPECT_LT(time, registration->GetMTime());

  auto second = NullRegistrationKernel<3, 3>::New();
  registration->assignDirectKernel(second);
  // Only the local pointer is left: the registration has let go of the replaced kernel.
  EXPECT_EQ(1, first->GetReferenceCount());
  time = registration->GetMTime();
  // Null is allowed and removes the kernel; the removal counts as a modification too.
  registration->assignDirectKernel(nullptr);
  EXPECT_EQ(1, second->GetReferenceCount());
  EXPECT_EQ(nullptr, registration->getDirectKernel());
  EXPECT_LT(time, registration->GetMTime());
}
