// The mapping through a registration of the framework: the registration form of ImageMappingHelper::map,
// its error value where the registration maps no point, and the registration wrapper.

#include "vexoimagemappinghelper.h"

#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "orvtransformregistration.h"
#include "vexoexception.h"
#include "vexomappingtesthelpers.h"

namespace
{
  using orv::algorithm::Registration3D;
  using vexotest::MakeGrid;
  using vexotest::MakeImage;
  using vexotest::ReadVoxels;
  using Linear = std::integral_constant<vexo::ImageMappingInterpolator::Type, vexo::ImageMappingInterpolator::Linear>;

  // The two fill values differ from each other and from the ramp's 0, 10, 20 and 30, so a result
  // voxel tells whether it was read, padded or left unmapped.
  constexpr double Padding = 99.0;
  constexpr double ErrorValue = 7.0;

  /** Maps a target point p to p + (1, 0, 0) where p's first coordinate is at least `from`, and fails
   *  elsewhere: a kernel that cannot map every point, as a field with gaps. */
  class PartialShiftKernel : public orv::core::RegistrationKernelBase<3, 3>
  {
  public:
    using Self = PartialShiftKernel;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    // Read anew at each doMapPoint call, so a test can change it after the kernel has been given
    // to a registration.
    double from = 0.0;

    // No representation is reported; a gap shows only when doMapPoint returns false.
    RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const override { return nullptr; }
    bool doMapPoint(const InputPointType &in, OutputPointType &out) const override
    {
      // Leaves before out is written, so a caller must not use out after false.
      if (in[0] < from)
        return false;
      out = in;
      out[0] += 1.0;
      return true;
    }
    // Nothing is cached, which is what lets a changed `from` take effect without a further step.
    void precomputeKernel() const override {}
  };

  // Sets the inverse kernel alone, the one that carries target points into the moving image.
  // Mapping asks for that direction because it visits the voxels of the result and looks up where
  // each one reads the input.
  Registration3D::Pointer WithInverseKernel(const Registration3D::InverseKernelType *kernel)
  {
    auto registration = Registration3D::New();
    registration->assignInverseKernel(kernel);
    return registration;
  }

  Registration3D::Pointer ShiftByOne()
  {
    auto translation = itk::TranslationTransform<double, 3>::New();
    // The vector copies the three numbers, so the temporary array may go once the statement ends.
    translation->Translate(itk::Vector<double, 3>(std::vector<double>{1.0, 0.0, 0.0}.data()));
    return orv::algorithm::createTransformRegistration3D(translation);
  }

  /** Four voxels 0, 10, 20, 30 along x (spacing 1, origin 0), mapped onto their own grid. */
  template <typename T = double>
  std::vector<T> MapRamp(const orv::core::RegistrationBase *registration, double errorValue = ErrorValue, bool twoDimensional = false)
  {
    // Only the image loses its third axis; the grid below keeps three axes in both forms.
    const std::vector<unsigned int> sizes = twoDimensional ? std::vector<unsigned int>{4, 1} : std::vector<unsigned int>{4, 1, 1};
    const std::vector<double> zeros(sizes.size(), 0.0), ones(sizes.size(), 1.0);
    const auto image = MakeImage<T>(sizes, {0, 10, 20, 30}, ones, zeros);
    const auto grid = MakeGrid({4, 1, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    // Both throw flags are false, so points outside the input and points without a mapping end up
    // as Padding and errorValue in the returned voxels.
    return ReadVoxels<T>(vexo::ImageMappingHelper::map(image, registration, false, Padding, grid, false, errorValue, Linear::value));
  }

  TEST(RegistrationMapping, EachVoxelTakesTheInputWhereTheRegistrationCarriesItsPoint)
  {
    // Voxel x reads the input at x + 1: 10, 20, 30, and x = 3 reads outside (padding).
    const std::vector<double> shifted{10, 20, 30, Padding};
    auto partial = PartialShiftKernel::New();
    struct Case
    {
      const char *name;
      Registration3D::Pointer registration;
      // Written to the shared kernel right before the case runs; it has no effect on registrations
      // that do not hold that kernel.
      double from;
      std::vector<double> expected;
    };
    // Two cases share the one kernel `partial` and differ only in `from`: -10 lies below the grid
    // points 0 to 3, so each of them is mapped, while 1.5 leaves out 0 and 1. A null kernel and a
    // kernel that was not set both give the error value rather than an exception.
    const std::vector<Case> cases{
      {"translation through ITK's resample filter", ShiftByOne(), 0.0, shifted},
      {"the same shift asked point by point", WithInverseKernel(partial), -10.0, shifted},
      // Voxels 0 and 1 lie where the kernel maps nothing: the error value, not the padding.
      {"a kernel that maps x >= 1.5 only", WithInverseKernel(partial), 1.5, {ErrorValue, ErrorValue, 30, Padding}},
      {"a null inverse kernel", WithInverseKernel(orv::core::NullRegistrationKernel<3, 3>::New()), 0.0, std::vector<double>(4, ErrorValue)},
      {"no inverse kernel", Registration3D::New(), 0.0, std::vector<double>(4, ErrorValue)},
    };
    for (const Case &c : cases)
    {
      // Has to come before MapRamp, as the kernel still carries the threshold of the case before.
      partial->from = c.from;
      EXPECT_EQ(MapRamp(c.registration), c.expected) << c.name;
    }

    // The error value is converted to the pixel type as the padding is: clamped to its range.
    partial->from = 1.5;
    // Voxels 0 and 1 are unmapped and 300 is clamped to 255; voxel 2 reads the input at 3, which
    // holds 30; voxel 3 reads at 4, outside, and gets the padding 99.
    EXPECT_EQ(MapRamp<unsigned char>(WithInverseKernel(partial), 300.0), (std::vector<unsigned char>{255, 255, 30, 99}));
    // A 2-D image takes the matrix-and-offset kernel's in-plane part.
    EXPECT_EQ(MapRamp(ShiftByOne(), ErrorValue, true), shifted);
  }

  TEST(RegistrationMapping, TheWrapperFormMapsThroughTheRegistrationItHolds)
  {
    const Registration3D::Pointer registration = ShiftByOne();
    auto wrapper = vexo::ORVRegistrationWrapper::New();
    wrapper->SetRegistration(registration);
    // Compares addresses: the wrapper hands back the very object it was given, not a copy.
    EXPECT_EQ(wrapper->GetRegistration(), registration.GetPointer());

    const auto image = MakeImage<short>({4, 1, 1}, {0, 10, 20, 30}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const auto grid = MakeGrid({4, 1, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    // The input is short, so the padding 99.0 arrives as the pixel value 99.
    const auto viaWrapper = vexo::ImageMappingHelper::map(image, wrapper, false, Padding, grid, false, 0.0, Linear::value);
    EXPECT_EQ(ReadVoxels<short>(viaWrapper), (std::vector<short>{10, 20, 30, 99}));

    // The wrapper is toolkit data, as a node holds it.
    const vexo::BaseData *data = wrapper;
    // The list runs from the class itself to its base.
    EXPECT_EQ(data->GetClassHierarchy(), (std::vector<std::string>{"ORVRegistrationWrapper", "BaseData"}));
  }

  TEST(RegistrationMapping, TheIdentityRegistrationMapsEveryPointOntoItself)
  {
    const auto wrapper = vexo::GenerateIdentityRegistration3D();
    // The wrapper returns the dimension-free base class, while the point mapping called below
    // belongs to the 3-D type. The cast gives null for another type, so it is checked before use.
    const auto *registration = dynamic_cast<const Registration3D *>(wrapper->GetRegistration());
    ASSERT_NE(registration, nullptr);
    Registration3D::TargetPointType point, mapped;
    point[0] = 1.5;
    point[1] = -2.0;
    point[2] = 40.0;
    // Both directions are asked, target to moving here and moving to target below; `mapped` has a
    // meaning only when the call returned true, hence the assertion before each comparison.
    ASSERT_TRUE(registration->mapTargetPoint(point, mapped));
    EXPECT_EQ(mapped, point);
    ASSERT_TRUE(registration->mapMovingPoint(point, mapped));
    EXPECT_EQ(mapped, point);
  }

  TEST(RegistrationMapping, RefusesWhatItCannotMapWith)
  {
    // This kernel is created without being given a transform, which the second case relies on.
    auto empty = orv::core::PreCachedRegistrationKernel<3, 3>::New();
    auto partial = PartialShiftKernel::New();
    partial->from = 1.5;
    const auto image = MakeImage<double>({4, 1, 1}, {0, 10, 20, 30}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const auto flat = MakeImage<double>({4, 1}, {0, 10, 20, 30}, {1.0, 1.0}, {0.0, 0.0});
    const auto grid = MakeGrid({4, 1, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const auto planar = orv::core::Registration<2, 2>::New();
    const auto wrapperWithout = vexo::ORVRegistrationWrapper::New();

    struct Case
    {
      const char *name;
      // Wrapping the call delays it until the loop runs it inside its try block. The lambdas
      // capture by reference, so the images, grid and kernels above must stay alive until the loop
      // is done.
      std::function<void()> call;
      // Only the start of the description is compared, because details may follow the fixed text.
      std::string prefix;
    };
    const std::vector<Case> cases{
      {"a 2-D registration",
       [&] { vexo::ImageMappingHelper::map(image, planar, false, 0.0, grid, false, 0.0, Linear::value); },
       std::string(vexo::MappingRegistrationClassText) + "Registration (2-D moving, 2-D target space)"},
      {"a kernel without transform",
       [&] { vexo::ImageMappingHelper::map(image, WithInverseKernel(empty), false, 0.0, grid, false, 0.0, Linear::value); },
       vexo::MappingNoTransformText},
      {"a 2-D image through a kernel that is no matrix",
       [&] { vexo::ImageMappingHelper::map(flat, WithInverseKernel(partial), false, 0.0, grid, false, 0.0, Linear::value); },
       vexo::Mapping2DTransformText},
      {"a point the registration cannot map, asked to throw",
       [&] { vexo::ImageMappingHelper::map(image, WithInverseKernel(partial), false, 0.0, grid, true, 0.0, Linear::value); },
       vexo::MappingPointFailureText},
      {"a wrapper without registration",
       [&] { vexo::ImageMappingHelper::map(image, wrapperWithout, false, 0.0, grid, false, 0.0, Linear::value); },
       vexo::MappingMissingArgumentText},
      {"no registration",
       [&] {
         // A typed null selects the form that takes a registration; a bare nullptr would not say
         // whether a registration or a wrapper is meant.
         const orv::core::RegistrationBase *none = nullptr;
         vexo::ImageMappingHelper::map(image, none, false, 0.0, grid, false, 0.0, Linear::value);
       },
       vexo::MappingMissingArgumentText},
    };
    for (const Case &c : cases)
    {
      try
      {
        c.call();
        // Reached only when the call returned without throwing.
        ADD_FAILURE() << c.name << ": mapped";
      }
      catch (const vexo::Exception &error)
      {
        // rfind with position 0 can match at the very start only: it gives 0 if the description
        // begins with the prefix and npos otherwise.
        EXPECT_EQ(std::string(error.GetDescription()).rfind(c.prefix, 0), 0u) << c.name << ": " << error.GetDescription();
      }
    }
  }
} // namespace
