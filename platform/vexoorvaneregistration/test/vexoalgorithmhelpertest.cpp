#include "vexoalgorithmhelper.h"

#include <itkImageRegionConstIterator.h>
#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "orvtransformregistration.h"
#include "vexoexception.h"
#include "vexomappingtesthelpers.h"
#include "vexopointset.h"

namespace
{
  using orv::algorithm::RegistrationAlgorithmBase;

  /** Keeps the images it was given at its run and returns a fixed registration, or throws. */
  class RecordingAlgorithm : public RegistrationAlgorithmBase
  {
  public:
    using Self = RecordingAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID("recording"); }

    // Smart pointers keep the recorded images alive for the checks after the run.
    itk::DataObject::ConstPointer moving, target;
    bool fail = false;

  protected:
    orv::core::RegistrationBase::Pointer doDetermineRegistration() override
    {
      // Throws before recording, so a failed run leaves the images of the previous run in place.
      if (fail)
        throw std::runtime_error("cannot register these");
      moving = this->getMovingImage();
      target = this->getTargetImage();
      return orv::algorithm::createTransformRegistration3D(itk::TranslationTransform<double, 3>::New()).GetPointer();
    }
  };

  // The voxels of an algorithm image in iteration order, first axis fastest. An image of another
  // dimension or pixel type fails the expectation and gives an empty list.
  template <unsigned int D>
  std::vector<float> Voxels(const itk::DataObject *data)
  {
    const auto *image = dynamic_cast<const RegistrationAlgorithmBase::ImageType<D> *>(data);
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns a vector; the null test below then guards the loop.
    EXPECT_NE(image, nullptr);
    std::vector<float> voxels;
    if (image != nullptr)
      for (itk::ImageRegionConstIterator<RegistrationAlgorithmBase::ImageType<D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        voxels.push_back(it.Get());
    return voxels;
  }

  TEST(VEXOAlgorithmHelper, HandsTheAlgorithmFloatCopiesOfMovingAndTargetImage)
  {
    auto algorithm = RecordingAlgorithm::New();
    vexo::VEXOAlgorithmHelper helper(algorithm);
    EXPECT_EQ(helper.GetAlgorithm(), algorithm.GetPointer());

    // A 3-D moving image of 2 * 2 * 1 = 4 voxels. The negative value checks that the sign
    // survives, and 30000 is represented exactly as a float, so the comparison can be exact.
    const auto moving = vexotest::MakeImage<short>({2, 2, 1}, {-3, 1, 2, 30000}, {0.5, 2.0, 3.0}, {1.0, -1.0, 4.0});
    // The target is 2-D and of another pixel type, which shows that each image is converted by its
    // own type and dimension. 255 would turn negative if it were read as signed.
    const auto target = vexotest::MakeImage<unsigned char>({3, 1}, {0, 7, 255}, {1.5, 1.0}, {-2.0, 0.0});
    helper.SetData(moving, target);
    const orv::core::RegistrationBase::Pointer registration = helper.GetRegistration();
    ASSERT_TRUE(registration.IsNotNull());

    EXPECT_EQ(Voxels<3>(algorithm->moving), (std::vector<float>{-3, 1, 2, 30000}));
    EXPECT_EQ(Voxels<2>(algorithm->target), (std::vector<float>{0, 7, 255}));
    const auto *movingCopy = dynamic_cast<const RegistrationAlgorithmBase::ImageType<3> *>(algorithm->moving.GetPointer());
    ASSERT_NE(movingCopy, nullptr);
    // Each axis has its own spacing and origin, so swapped axes would show here.
    EXPECT_EQ(movingCopy->GetSpacing()[1], 2.0);
    EXPECT_EQ(movingCopy->GetOrigin()[2], 4.0);
    // A copy: the toolkit image's voxels are not the algorithm's.
    vexo::ImageReadAccessor access(moving);
    EXPECT_NE(static_cast<const void *>(movingCopy->GetBufferPointer()), access.GetData());
  }

  TEST(VEXOAlgorithmHelper, RefusesWhatIsNoImageAndPassesTheAlgorithmsFailure)
  {
    // The constructor refuses a null algorithm, so the other methods need not test for it.
    EXPECT_THROW(vexo::VEXOAlgorithmHelper(nullptr), vexo::Exception);

    auto algorithm = RecordingAlgorithm::New();
    vexo::VEXOAlgorithmHelper helper(algorithm);
    // No data has been set yet, so the helper throws before it reaches the algorithm.
    EXPECT_THROW(helper.GetRegistration(), vexo::Exception);

    const auto image = vexotest::MakeImage<float>({2, 2}, {1, 2, 3, 4}, {1.0, 1.0}, {0.0, 0.0});
    const auto points = vexo::PointSet::New();
    struct Case
    {
      const vexo::BaseData *moving, *target;
      std::string message;
    };
    // The messages name the class found and the role. In the last two cases the moving image is
    // valid and converts before the target is refused.
    for (const Case &c : {Case{points, image, std::string(vexo::AlgorithmHelperNotAnImageText) + "PointSet (the moving data)"},
                          Case{image, points, std::string(vexo::AlgorithmHelperNotAnImageText) + "PointSet (the target data)"},
                          Case{image, nullptr, std::string(vexo::AlgorithmHelperNotAnImageText) + "nothing (no target data given)"}})
    {
      try
      {
        helper.SetData(c.moving, c.target);
        ADD_FAILURE() << "accepted: " << c.message;
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_EQ(std::string(error.GetDescription()), c.message);
      }
    }
    // The valid moving images of the refused pairs did not reach the algorithm either: both
    // conversions have to succeed first.
    EXPECT_TRUE(algorithm->getMovingImage() == nullptr);

    // The same image may serve as moving and target.
    helper.SetData(image, image);
    algorithm->fail = true;
    // The algorithm's exception arrives with its own type, not as a vexo::Exception.
    EXPECT_THROW(helper.GetRegistration(), std::runtime_error);
  }
} // namespace
