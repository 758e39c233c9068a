// What both normalization filters share: the objects, the output's set-up, the pipeline and the
// errors, which leave the output zero-filled and the input untouched.

#include "vexomrnormlinearstatisticbasedfilter.h"
#include "vexomrnormtworegionsbasedfilter.h"

#include <itkCommand.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

#include "usmodule.h"
#include "usmoduleregistry.h"
#include "vexoimageaccessbyitk.h"
#include "vexomrnormsteps.h"
#include "vexomrnormtesthelpers.h"

namespace
{
  using TwoRegions = vexo::MRNormTwoRegionsBasedFilter;
  using Linear = vexo::MRNormLinearStatisticBasedFilter;
  using mrnormtest::MakeLine;
  using mrnormtest::MessageOf;

  // The primary template is declared but not defined, so a filter added to FilterTypes without its
  // own specialization fails to compile. A specialization supplies the class name and one common
  // way to attach masks.
  template <typename TFilter>
  struct FilterTraits;
  template <>
  struct FilterTraits<TwoRegions>
  {
    static constexpr const char *Name = "MRNormTwoRegionsBasedFilter";
    // Both areas are set to MEAN because the default is MEDIAN, whose value is a bin centre and
    // not an exact number. The two regions must have different means, or the scale becomes 0 and
    // Update throws.
    static void SetMasks(TwoRegions *filter, const vexo::Image *mask1, const vexo::Image *mask2)
    {
      filter->SetMask1(mask1);
      filter->SetMask2(mask2);
      filter->SetArea1(TwoRegions::MEAN);
      filter->SetArea2(TwoRegions::MEAN);
    }
  };
  template <>
  struct FilterTraits<Linear>
  {
    static constexpr const char *Name = "MRNormLinearStatisticBasedFilter";
    // This filter takes a single mask, so the second one is dropped. The centre mode stays at
    // MEDIAN, and the first region must hold differing values because a sigma of 0 is an error.
    static void SetMasks(Linear *filter, const vexo::Image *mask1, const vexo::Image *) { filter->SetMask(mask1); }
  };

  // The fixture holds no state: each test builds its own filter and images, and runs once per
  // entry of FilterTypes with TypeParam as the filter class.
  template <typename TFilter>
  class MRNormFilter : public ::testing::Test
  {
  };
  using FilterTypes = ::testing::Types<TwoRegions, Linear>;
  TYPED_TEST_SUITE(MRNormFilter, FilterTypes);

  TYPED_TEST(MRNormFilter, NamesItsClassAndItsSevenBases)
  {
    auto filter = TypeParam::New();
    EXPECT_STREQ(filter->GetNameOfClass(), FilterTraits<TypeParam>::Name);
    EXPECT_STREQ(TypeParam::GetStaticNameOfClass(), FilterTraits<TypeParam>::Name);
    // The order runs from the class itself up to the root. The last three entries are compared
    // with typeid names, whose spelling depends on the compiler, so they are computed here and not
    // written out.
    const std::vector<std::string> expected{FilterTraits<TypeParam>::Name,
                                            "ImageToImageFilter",
                                            "ImageSource",
                                            "BaseDataSource",
                                            typeid(itk::ProcessObject).name(),
                                            typeid(itk::Object).name(),
                                            typeid(itk::LightObject).name()};
    EXPECT_EQ(filter->GetClassHierarchy(), expected);
    // CreateAnother returns a base class pointer, so the name comes from a virtual call and shows
    // that the new object has the filter's own dynamic type.
    EXPECT_STREQ(filter->CreateAnother()->GetNameOfClass(), FilterTraits<TypeParam>::Name);
  }

  TYPED_TEST(MRNormFilter, OutputHasTheInputsTypeAndGeometryAndItsOwnCopyOfTheProperties)
  {
    // A short 3-D image of 3 x 2 x 2 voxels with its own spacing, origin and direction.
    auto typed = itk::Image<short, 3>::New();
    typed->SetRegions(itk::Size<3>{{3, 2, 2}});
    typed->Allocate();
    const short values[] = {10, 20, 30, 40, 50, 0, 7, 8, 9, 11, 12, 13};
    std::copy(std::begin(values), std::end(values), typed->GetBufferPointer());
    const double spacing[] = {0.5, 2.0, 3.0};
    typed->SetSpacing(spacing);
    const double origin[] = {-4.0, 1.5, 7.0};
    typed->SetOrigin(origin);
    // The matrix is a quarter turn in the x-y plane with determinant 1. It differs from the
    // identity, so an output that kept the default direction would fail the comparison below.
    itk::Image<short, 3>::DirectionType direction;
    direction.Fill(0.0);
    direction[0][1] = 1.0;
    direction[1][0] = -1.0;
    direction[2][2] = 1.0;
    typed->SetDirection(direction);
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(typed.GetPointer(), image);
    image->GetPropertyList()->SetStringProperty("name", "T1");
    auto mask = itk::Image<unsigned char, 3>::New();
    // The mask takes over spacing, origin and direction as well as size, because the pipeline
    // rejects inputs that do not occupy the same physical space.
    mask->CopyInformation(typed);
    mask->SetRegions(typed->GetLargestPossibleRegion());
    // Passing true zero-fills the buffer, so voxels not set below belong to no region.
    mask->Allocate(true);
    // Region 1 is the first four voxels, 10, 20, 30 and 40, with mean 25.
    std::fill(mask->GetBufferPointer(), mask->GetBufferPointer() + 4, 1);
    vexo::Image::Pointer mask1, mask2;
    vexo::ItkImageToVexoImage(mask.GetPointer(), mask1);
    // Region 2 holds 50 and 9.
    std::fill(mask->GetBufferPointer(), mask->GetBufferPointer() + 4, 0);
    // mask1 must have kept its own voxels by now. If it shared this buffer, both regions would
    // hold 50 and 9, the two means would be equal at 29.5, and the two-region filter would fail
    // with scale 0.
    mask->GetBufferPointer()[4] = 1;
    mask->GetBufferPointer()[8] = 1;
    vexo::ItkImageToVexoImage(mask.GetPointer(), mask2);

    auto filter = TypeParam::New();
    filter->SetInput(image);
    FilterTraits<TypeParam>::SetMasks(filter, mask1, mask2);
    filter->Update();
    vexo::Image *output = filter->GetOutput();
    EXPECT_EQ(output->GetPixelType(0), image->GetPixelType(0));
    EXPECT_EQ(output->GetDimension(), 3u);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::vector<unsigned int>(output->GetDimensions(), output->GetDimensions() + 3)), (std::vector<unsigned int>{3, 2, 2}));
    const auto view = vexo::ToItkImage<itk::Image<short, 3>>(static_cast<const vexo::Image *>(output));
    EXPECT_EQ(view->GetSpacing(), typed->GetSpacing());
    EXPECT_EQ(view->GetOrigin(), typed->GetOrigin());
    EXPECT_EQ(view->GetDirection(), typed->GetDirection());

    std::string name;
    EXPECT_TRUE(output->GetPropertyList()->GetStringProperty("name", name));
    EXPECT_EQ(name, "T1");
    // Independence is tested in both directions without another Update: a change to the input must
    // not reach the output, and a property added to the output must not appear in the input.
    image->GetPropertyList()->SetStringProperty("name", "changed");
    output->GetPropertyList()->SetStringProperty("extra", "output only");
    EXPECT_TRUE(output->GetPropertyList()->GetStringProperty("name", name));
    EXPECT_EQ(name, "T1");
    EXPECT_EQ(image->GetPropertyList()->GetProperty("extra"), nullptr);
  }

  TYPED_TEST(MRNormFilter, RecomputesOnlyWhenSomethingChanged)
  {
    auto filter = TypeParam::New();
    auto image = MakeLine<float>({10, 20, 30, 40, 50, 0});
    filter->SetInput(image);
    // The masks are temporaries, so after this statement the filter's own references keep them
    // alive until Update. The regions hold 10, 20 and 30, 40: means 15 and 35 for one filter, a
    // nonzero sigma for the other.
    FilterTraits<TypeParam>::SetMasks(filter, MakeLine<unsigned char>({1, 1, 0, 0, 0, 0}), MakeLine<unsigned char>({0, 0, 1, 1, 0, 0}));
    int runs = 0;
    // ITK sends StartEvent when a process object begins to generate data, not on every call of
    // Update, so the counter shows real computations.
    filter->AddObserver(itk::StartEvent(), [&runs](const itk::EventObject &) { ++runs; });
    filter->Update();
    const auto first = mrnormtest::Voxels<float>(filter->GetOutput());
    filter->Update();
    EXPECT_EQ(runs, 1);
    // Modified raises the time stamp without touching a voxel. The filter must therefore run
    // again, yet give the same result as the first run.
    image->Modified();
    filter->Update();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(mrnormtest::Voxels<float>(filter->GetOutput()), first);
  }

  TEST(MRNormFilterObjects, DefaultsAndClonesOfChangedFilters)
  {
    auto twoRegions = TwoRegions::New();
    EXPECT_EQ(twoRegions->GetArea1(), TwoRegions::MEDIAN);
    EXPECT_EQ(twoRegions->GetArea2(), TwoRegions::MEDIAN);
    twoRegions->SetArea1(TwoRegions::MODE);
    // The value 5 is no named base. The setter must store it as it is, neither rejecting nor
    // clamping it.
    twoRegions->SetArea2(static_cast<TwoRegions::NormalizationBase>(5));
    twoRegions->SetInput(MakeLine<float>({1, 2}));
    twoRegions->SetMask1(MakeLine<float>({1, 0}));
    twoRegions->SetMask2(MakeLine<float>({0, 1}));
    EXPECT_EQ(twoRegions->GetArea2(), 5);
    // A clone starts as a new filter: it takes over neither the settings nor the image and masks,
    // while the source keeps its own.
    const auto twoRegionsClone = twoRegions->Clone();
    EXPECT_EQ(twoRegionsClone->GetArea1(), TwoRegions::MEDIAN);
    EXPECT_EQ(twoRegionsClone->GetArea2(), TwoRegions::MEDIAN);
    EXPECT_EQ(twoRegionsClone->GetInput(), nullptr);
    EXPECT_EQ(twoRegionsClone->GetMask1(), nullptr);
    EXPECT_EQ(twoRegionsClone->GetMask2(), nullptr);
    EXPECT_NE(twoRegions->GetMask2(), nullptr);

    auto linear = Linear::New();
    EXPECT_EQ(linear->GetCenterMode(), Linear::MEDIAN);
    EXPECT_FALSE(linear->GetIgnoreOutlier());
    EXPECT_EQ(linear->GetTargetValue(), 0.0);
    EXPECT_EQ(linear->GetTargetWidth(), 1.0);
    linear->SetCenterMode(Linear::MEAN);
    linear->SetIgnoreOutlier(true);
    linear->SetTargetValue(3.0);
    linear->SetTargetWidth(2.0);
    linear->SetMask(MakeLine<float>({1, 0}));
    const auto linearClone = linear->Clone();
    EXPECT_EQ(linearClone->GetCenterMode(), Linear::MEDIAN);
    EXPECT_FALSE(linearClone->GetIgnoreOutlier());
    EXPECT_EQ(linearClone->GetTargetValue(), 0.0);
    EXPECT_EQ(linearClone->GetTargetWidth(), 1.0);
    EXPECT_EQ(linearClone->GetMask(), nullptr);
  }

  TEST(MRNormFilterObjects, SettersMarkTheFilterModifiedOnlyOnAChange)
  {
    auto linear = Linear::New();
    auto time = linear->GetMTime();
    // Each call compares the filter's time stamp with the last one seen and then moves that mark
    // forward, so it reports on the setters called since the previous call. The order of calls and
    // setters matters.
    const auto changed = [&] {
      const bool moved = linear->GetMTime() != time;
      time = linear->GetMTime();
      return moved;
    };
    linear->SetTargetWidth(1.0);
    EXPECT_FALSE(changed());
    linear->SetTargetWidth(2.0);
    EXPECT_TRUE(changed());
    // A NaN differs from every value, itself included.
    linear->SetTargetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(changed());
    linear->SetTargetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(changed());
    linear->SetCenterMode(Linear::MEDIAN);
    linear->SetIgnoreOutlier(false);
    EXPECT_FALSE(changed());
    // Setting the same mask pointer twice must not count as a change, since that would force a
    // needless run.
    auto mask = MakeLine<float>({1});
    linear->SetMask(mask);
    EXPECT_TRUE(changed());
    linear->SetMask(mask);
    EXPECT_FALSE(changed());

    auto twoRegions = TwoRegions::New();
    time = twoRegions->GetMTime();
    twoRegions->SetArea1(TwoRegions::MEDIAN);
    EXPECT_EQ(twoRegions->GetMTime(), time);
    twoRegions->SetArea2(TwoRegions::MODE);
    EXPECT_NE(twoRegions->GetMTime(), time);
  }

  TEST(MRNormFilterObjects, TheLibraryIsRegisteredUnderItsName)
  {
    // Making a filter makes sure the linker keeps the library.
    EXPECT_TRUE(TwoRegions::New().IsNotNull());
    us::Module *module = us::ModuleRegistry::GetModule("VexoCLMRUtilities");
    // ASSERT ends the test on a null module, because the next statement dereferences it.
    ASSERT_NE(module, nullptr);
    const std::string location = module->GetLocation();
    EXPECT_NE(location.find("libVexoCLMRUtilities.so"), std::string::npos) << location;
  }

  // --- Errors ---------------------------------------------------------------------------------

  const std::vector<double> ImageValues{100, 100, 300, 300, 200, 500, 0, 1000};
  // This region holds 100 twice, so its sigma is 0. The linear cases with a bad TargetWidth or
  // TargetValue use it too, and their expected messages show that the settings are rejected before
  // the zero scale is reported.
  const std::vector<double> Region1{1, 1, 0, 0, 0, 0, 0, 0};
  const std::vector<double> Region2{0, 0, 1, 1, 0, 0, 0, 0};
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  // One failing set-up: `filter` builds a filter ready to run but does not update it. The message
  // must start with `begins` and hold `contains` somewhere; an empty string in either place
  // matches any message.
  struct ErrorCase
  {
    const char *name;
    std::function<itk::ProcessObject::Pointer(const vexo::Image::Pointer &image)> filter;
    std::string begins;
    std::string contains;
  };

  // The areas keep their default MEDIAN, so the messages quote bin centres. With 256 bins of
  // 3.90625 over 0..1000, 300 falls in bin 76, whose centre is 76.5 * 3.90625 = 298.828125.
  itk::ProcessObject::Pointer TwoRegionsFilter(const vexo::Image *image, const vexo::Image *mask1, const vexo::Image *mask2)
  {
    auto filter = TwoRegions::New();
    filter->SetInput(image);
    filter->SetMask1(mask1);
    filter->SetMask2(mask2);
    // The returned smart pointer takes its own reference before the local one is released, so the
    // filter survives the return under its base type.
    return filter.GetPointer();
  }

  // The width comes before the value, so a case that tests the value must pass a width as well.
  // The defaults equal the filter's own.
  itk::ProcessObject::Pointer LinearFilter(const vexo::Image *image, const vexo::Image *mask, double width = 1.0, double value = 0.0)
  {
    auto filter = Linear::New();
    filter->SetInput(image);
    filter->SetMask(mask);
    filter->SetTargetWidth(width);
    filter->SetTargetValue(value);
    return filter.GetPointer();
  }

  const std::string TwoRegionsName = "MRNormTwoRegionsBasedFilter: ";
  const std::string LinearName = "MRNormLinearStatisticBasedFilter: ";

  // `scale` carries the offset's number as well as the scale: "99.609375 and scale 0" becomes
  // "give offset 99.609375 and scale 0", followed by the shared closing text.
  std::string Scale(const std::string &values, const std::string &scale)
  {
    return values + " give offset " + scale + std::string(vexo::MRNormScaleText);
  }

  TEST(MRNormFilterErrors, RaiseAClearErrorAndWriteNeitherOutputNorInput)
  {
    const auto line = [](std::vector<double> values) { return MakeLine<unsigned char>(values); };
    const ErrorCase cases[] = {
      {"empty region",
       [&](const auto &image) { return TwoRegionsFilter(image, line({0, 0, 0, 0, 0, 0, 0, 0}), line(Region2)); },
       TwoRegionsName + "mask 1 (input 1)" + vexo::MRNormEmptyRegionText, ""},
      {"labels 2 and 3 only",
       [&](const auto &image) { return LinearFilter(image, MakeLine<int>({2, 3, 3, 2, 0, 0, 2, 0})); },
       LinearName + "mask (input 1)" + vexo::MRNormEmptyRegionText, ""},
      {"mask 2 not set",
       [&](const auto &image) { return TwoRegionsFilter(image, line(Region1), nullptr); },
       TwoRegionsName + "mask 2 (input 2)" + vexo::MRNormMaskNotSetText, ""},
      {"mask not set",
       [&](const auto &image) { return LinearFilter(image, nullptr); },
       LinearName + "mask (input 1)" + vexo::MRNormMaskNotSetText, ""},
      {"mask 2 of another size",
       [&](const auto &image) { return TwoRegionsFilter(image, line(Region1), line({0, 0, 1, 1})); },
       TwoRegionsName + "mask 2 (input 2) has size 4x1x1, image size 8x1x1", ""},
      {"mask of another origin",
       [&](const auto &image) { return LinearFilter(image, MakeLine<unsigned char>(Region1, 2.0)); },
       "", "Inputs do not occupy the same physical space!"},
      // Both regions hold 300: their medians are one bin centre.
      {"equal medians",
       [&](const auto &image) { return TwoRegionsFilter(image, line(Region2), line({0, 0, 1, 0, 0, 0, 0, 0})); },
       TwoRegionsName + Scale("the region values 298.828125 (mask 1 (input 1)) and 298.828125 (mask 2 (input 2))", "298.828125 and scale 0"), ""},
      {"constant region",
       [&](const auto &image) { return LinearFilter(image, line(Region1)); },
       LinearName + Scale("the centre 99.609375, TargetValue 0, sigma 0 and TargetWidth 1", "99.609375 and scale 0"), ""},
      {"constant image",
       [&](const auto &) { return TwoRegionsFilter(MakeLine<float>(std::vector<double>(8, 5.0)), line(Region1), line(Region2)); },
       TwoRegionsName + vexo::MRNormConstantImageText + "5" + vexo::MRNormNoRangeText, ""},
      {"target width 0",
       [&](const auto &image) { return LinearFilter(image, line(Region1), 0.0); },
       LinearName + vexo::MRNormTargetWidthText + "0" + vexo::MRNormNotPositiveText, ""},
      {"target width -1",
       [&](const auto &image) { return LinearFilter(image, line(Region1), -1.0); },
       LinearName + vexo::MRNormTargetWidthText + "-1" + vexo::MRNormNotPositiveText, ""},
      {"target width NaN",
       [&](const auto &image) { return LinearFilter(image, line(Region1), NaN); },
       LinearName + vexo::MRNormTargetWidthText + "nan" + vexo::MRNormNotPositiveText, ""},
      {"target value infinite",
       [&](const auto &image) { return LinearFilter(image, line(Region1), 1.0, -std::numeric_limits<double>::infinity()); },
       LinearName + vexo::MRNormTargetValueText + "-inf" + vexo::MRNormNotFiniteText, ""},
      {"4-D image",
       [&](const auto &) {
         // The mask is a 3-D line of 8 voxels and does not fit this image either. The expected
         // message therefore also requires the dimension to be rejected before the sizes are
         // compared.
         auto image = vexo::Image::New();
         const unsigned int size[] = {2, 2, 2, 2};
         image->InitializeLayout(vexo::ScalarPixelTypeOf<float>(), 4, size);
         return LinearFilter(image, line(Region1));
       },
       "Dimension 4 is not in (2)(3)", ""},
      {"3-D RGB image",
       [&](const auto &) {
         // The size matches the 8 x 1 x 1 masks, which leaves the three-component pixel type as
         // the reason for the failure.
         auto image = vexo::Image::New();
         const unsigned int size[] = {8, 1, 1};
         image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 3, size);
         return TwoRegionsFilter(image, line(Region1), line(Region2));
       },
       vexo::AccessByItkPixelTypePrefix, vexo::AccessByItkSupportedPixelTypes},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto image = MakeLine<float>(ImageValues);
      // The time is read before the filter exists, so a write to the input during set-up or Update
      // would show, even one that stores the same values.
      const auto inputTime = image->GetVoxelTime();
      const auto filter = c.filter(image);
      const std::string message = MessageOf([&] { filter->Update(); });
      // A run that throws nothing ends the whole test here, later cases included. The checks below
      // use EXPECT, so after a mismatch the remaining cases still run.
      ASSERT_FALSE(message.empty());
      EXPECT_EQ(message.substr(0, c.begins.size()), c.begins) << message;
      EXPECT_NE(message.find(c.contains), std::string::npos) << message;
      const auto *output = static_cast<const vexo::Image *>(filter->GetOutputs()[0].GetPointer());
      // The output is compared as raw bytes because its pixel type varies between cases. Reading
      // through an accessor also avoids updating the failed filter a second time.
      const auto bytes = mrnormtest::Bytes(output);
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()));
      EXPECT_EQ(image->GetVoxelTime(), inputTime);
      EXPECT_EQ(mrnormtest::Voxels<float>(image), ImageValues);
    }
  }

  TEST(MRNormFilterErrors, AFailedRunLeavesNoEarlierResultInTheOutput)
  {
    // Without an image the pipeline refuses to run.
    EXPECT_NE(MessageOf([] { TwoRegions::New()->Update(); }).find("Input Primary is required but not set"), std::string::npos);

    auto filter = TwoRegions::New();
    filter->SetInput(MakeLine<float>(ImageValues));
    filter->SetMask1(MakeLine<unsigned char>(Region1));
    filter->SetMask2(MakeLine<unsigned char>(Region2));
    filter->SetArea1(TwoRegions::MEAN);
    filter->SetArea2(TwoRegions::MEAN);
    filter->Update();
    // The first run must leave nonzero voxels, or the zeros expected after the failure would prove
    // nothing.
    EXPECT_NE(mrnormtest::Voxels<float>(filter->GetOutput()), std::vector<double>(8, 0.0));
    // An all-zero mask is an empty region. As a new object it also marks the filter modified, so
    // the next Update really runs and fails.
    filter->SetMask2(MakeLine<unsigned char>(std::vector<double>(8, 0.0)));
    EXPECT_THROW(filter->Update(), vexo::Exception);
    EXPECT_EQ(mrnormtest::Voxels<float>(filter->GetOutput()), std::vector<double>(8, 0.0));
    // The run after the failure computes again.
    filter->SetMask2(MakeLine<unsigned char>(Region2));
    filter->Update();
    // Voxel 5 is 500, and with region means 100 and 300 it maps to (500 - 100) / 200 = 2.
    EXPECT_EQ(mrnormtest::Voxels<float>(filter->GetOutput())[5], 2.0f);
  }
} // namespace
