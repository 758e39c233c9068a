/*
 * Tests the registration built from a transform, the base class's checks around a run, and the
 * recognition of image types. The transform tests map points through both kernels and compare the
 * results exactly. The run test uses a subclass whose result it sets and whose runs it counts.
 */
#include "orvregistrationalgorithmbase.h"
#include "orvtransformregistration.h"

#include <itkAffineTransform.h>
#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
  using orv::algorithm::Registration3D;
  using Point = itk::Point<double, 3>;

  Point MakePoint(double x, double y, double z)
  {
    Point point;
    point[0] = x;
    point[1] = y;
    point[2] = z;
    return point;
  }

  TEST(TransformRegistration, InverseKernelHoldsTheTransformAndDirectKernelItsInverse)
  {
    auto translation = itk::TranslationTransform<double, 3>::New();
    itk::Vector<double, 3> offset;
    offset[0] = 3.0;
    offset[1] = -1.0;
    offset[2] = 0.5;
    translation->SetOffset(offset);
    const Registration3D::Pointer registration = orv::algorithm::createTransformRegistration3D(translation);

    EXPECT_EQ(registration->getMovingDimensions(), 3u);
    EXPECT_EQ(registration->getTargetDimensions(), 3u);
    EXPECT_FALSE(registration->getRegistrationUID().empty());
    // A target point p lies at p + offset in the moving image; the direct kernel goes back.
    Point mapped;
    ASSERT_TRUE(registration->mapTargetPoint(MakePoint(1.0, 2.0, 3.0), mapped));
    // (1, 2, 3) + (3, -1, 0.5) = (4, 1, 3.5). These values are exact in binary floating point, so
    // comparing with == is reliable here.
    EXPECT_EQ(mapped, MakePoint(4.0, 1.0, 3.5));
    ASSERT_TRUE(registration->mapMovingPoint(MakePoint(4.0, 1.0, 3.5), mapped));
    EXPECT_EQ(mapped, MakePoint(1.0, 2.0, 3.0));
    EXPECT_FALSE(registration->isTargetRepresentationLimited());
  }

  TEST(TransformRegistration, ATransformWithoutInverseGivesANullDirectKernel)
  {
    auto flat = itk::AffineTransform<double, 3>::New();
    itk::AffineTransform<double, 3>::MatrixType matrix;
    matrix.Fill(0.0);
    matrix[0][0] = 1.0; // rank 1: no inverse
    flat->SetMatrix(matrix);
    const Registration3D::Pointer registration = orv::algorithm::createTransformRegistration3D(flat);

    Point mapped;
    EXPECT_TRUE(registration->mapTargetPoint(MakePoint(2.0, 5.0, 7.0), mapped));
    // The matrix keeps x and drops y and z, so (2, 5, 7) becomes (2, 0, 0). Many target points
    // share that image, hence no inverse.
    EXPECT_EQ(mapped, MakePoint(2.0, 0.0, 0.0));
    EXPECT_FALSE(registration->mapMovingPoint(MakePoint(2.0, 0.0, 0.0), mapped));
    // mapped held (2, 0, 0) before the failed call, so the zeros show that a failed mapping
    // overwrites its output instead of leaving the earlier point.
    EXPECT_EQ(mapped, MakePoint(0.0, 0.0, 0.0));
    using NullKernel = orv::core::NullRegistrationKernel<3, 3>;
    // A false return alone would not tell which kernel refused the point; the cast confirms that
    // the null kernel was chosen.
    EXPECT_NE(dynamic_cast<const NullKernel *>(registration->getDirectKernel()), nullptr);

    EXPECT_THROW(orv::algorithm::createTransformRegistration3D(nullptr), std::invalid_argument);
  }

  /** Returns what the test gives it, counting its runs. */
  class ScriptedAlgorithm : public orv::algorithm::RegistrationAlgorithmBase
  {
  public:
    using Self = ScriptedAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID("scripted"); }

    // Null until the test assigns it, which plays the part of an algorithm that finds nothing.
    orv::core::RegistrationBase::Pointer result;
    int runs = 0;

  protected:
    orv::core::RegistrationBase::Pointer doDetermineRegistration() override
    {
      // Counted before returning, so a run whose null result the base class rejects is included.
      ++runs;
      return result;
    }
  };

  TEST(RegistrationAlgorithmBase, RunsOnlyWithBothImagesAndNeverReturnsNothing)
  {
    auto algorithm = ScriptedAlgorithm::New();
    EXPECT_EQ(algorithm->getUID().getName(), "scripted");
    auto image = orv::algorithm::RegistrationAlgorithmBase::ImageType<3>::New();

    algorithm->setMovingImage(image);
    EXPECT_THROW(algorithm->determineRegistration(), std::logic_error);
    // Clearing the moving image before setting the target leaves the target alone, so each missing
    // image is tested by itself.
    algorithm->setMovingImage(nullptr);
    algorithm->setTargetImage(image);
    EXPECT_THROW(algorithm->determineRegistration(), std::logic_error);
    // Zero runs proves that both exceptions came from the check made before
    // doDetermineRegistration() is called.
    EXPECT_EQ(algorithm->runs, 0);

    algorithm->setMovingImage(image);
    // A try block instead of EXPECT_THROW gives access to the message. The handler takes
    // std::runtime_error, so a std::logic_error for a missing image would not pass as the expected
    // failure.
    try
    {
      algorithm->determineRegistration();
      ADD_FAILURE() << "an empty result was accepted";
    }
    catch (const std::runtime_error &error)
    {
      EXPECT_EQ(std::string(error.what()), "The registration algorithm \"scripted\" determined no registration");
    }

    auto identity = itk::TranslationTransform<double, 3>::New();
    // The raw pointer converts to the base class pointer; result then holds its own reference,
    // which keeps the registration alive after the returned smart pointer is gone.
    algorithm->result = orv::algorithm::createTransformRegistration3D(identity).GetPointer();
    EXPECT_EQ(algorithm->determineRegistration(), algorithm->result);
    // One run returned null and one returned the registration; the two earlier attempts never
    // reached the algorithm.
    EXPECT_EQ(algorithm->runs, 2);
  }

  TEST(RegistrationAlgorithmBase, TellsTheDimensionOfTheImagesItReads)
  {
    using Base = orv::algorithm::RegistrationAlgorithmBase;
    EXPECT_EQ(Base::getImageDimension(Base::ImageType<2>::New()), 2u);
    EXPECT_EQ(Base::getImageDimension(Base::ImageType<3>::New()), 3u);
    // Three dimensions but short voxels: the voxel type has to match as well, so the answer is 0
    // and not 3.
    EXPECT_EQ(Base::getImageDimension(itk::Image<short, 3>::New()), 0u);
    EXPECT_EQ(Base::getImageDimension(nullptr), 0u);
  }
} // namespace
