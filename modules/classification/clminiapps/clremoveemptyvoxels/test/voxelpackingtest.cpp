// The packing of VexoCLRemoveEmptyVoxels in process: scan order, values and geometry of the packed
// images, the refusals of unpackable masks and images, and the rules of the option slots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexoimagebridgeinstances.h"
#include "voxelpacking.h"

namespace
{
  namespace packing = vexo::packing;
  using packing::MaskImageType;

  // Fills the buffer in linear order, x fastest. The caller must pass exactly one value per voxel:
  // the copy does not check the count, and Allocate() without an argument leaves voxels that are
  // not copied over unset.
  template <typename TPixel>
  typename itk::Image<TPixel, 3>::Pointer MakeImage(const itk::Size<3> &size, const std::vector<TPixel> &values)
  {
    auto image = itk::Image<TPixel, 3>::New();
    image->SetRegions(size);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    return image;
  }

  // Uses the same conversion that Pack applies to its result, so the pixel type PackImage
  // dispatches on is the one named by TPixel.
  template <typename TPixel>
  vexo::Image::Pointer MakeVexoImage(const itk::Size<3> &size, const std::vector<TPixel> &values)
  {
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(MakeImage<TPixel>(size, values).GetPointer(), image);
    return image;
  }

  // Copies the voxels out while the view is alive, so the vector stays valid after the view is
  // released. TPixel has to be the image's real pixel type, which is why the tests compare the
  // pixel type first.
  template <typename TPixel>
  std::vector<TPixel> Values(const vexo::Image::Pointer &image)
  {
    const auto view = vexo::ToItkImage<itk::Image<TPixel, 3>>(static_cast<const vexo::Image *>(image));
    const TPixel *data = view->GetBufferPointer();
    return std::vector<TPixel>(data, data + view->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  TEST(VoxelPacking, KeepsTheMaskValuesAndTheImageValuesUnderThemInScanOrder)
  {
    // 2 x 2 x 2, x fastest: the non-zero mask voxels are linear indices 1, 2, 5 and 7.
    const itk::Size<3> size{{2, 2, 2}};
    // The value 3 occurs twice and none of the kept values is 1, so a packing that wrote a 0/1
    // mask or merged equal values would fail.
    auto mask = MakeImage<unsigned char>(size, {0, 3, 7, 0, 0, 3, 0, 9});
    // Spacing and origin differ from ITK's defaults on purpose; otherwise the geometry checks
    // below could not tell a reset geometry from a copied one.
    mask->SetSpacing(2.0);
    const double origin[3] = {5, 6, 7};
    mask->SetOrigin(origin);

    const vexo::Image::Pointer packedMask = packing::PackMask(mask, 4);
    EXPECT_EQ(vexo::ScalarPixelTypeOf<unsigned char>(), packedMask->GetPixelType());
    EXPECT_EQ((std::vector<unsigned char>{3, 7, 3, 9}), Values<unsigned char>(packedMask));

    // The absolute value of each voxel is its linear index, so -1, 2, -5, 7 reads directly as
    // voxels 1, 2, 5 and 7, with their signs kept.
    const vexo::Image::Pointer fromShort = packing::PackImage(mask, 4, MakeVexoImage<short>(size, {0, -1, 2, 3, 4, -5, 6, 7}));
    EXPECT_EQ(vexo::ScalarPixelTypeOf<double>(), fromShort->GetPixelType());
    EXPECT_EQ((std::vector<double>{-1, 2, -5, 7}), Values<double>(fromShort));
    // 1e30 has no exact float form. The expected value is therefore the float widened to double,
    // not the double literal 1e30, and the comparison can be exact.
    const vexo::Image::Pointer fromFloat = packing::PackImage(mask, 4, MakeVexoImage<float>(size, {0, 0.25f, 1.5f, 0, 0, -2.75f, 0, 1e30f}));
    EXPECT_EQ((std::vector<double>{0.25, 1.5, -2.75, static_cast<double>(1e30f)}), Values<double>(fromFloat));

    // Whatever the input's geometry: 4 x 1 x 1 voxels, spacing 1, origin 0, identity direction.
    for (const vexo::Image::Pointer &packed : {packedMask, fromShort, fromFloat})
    {
      // The axis checks that follow make sense only for three axes, so a wrong dimension ends the
      // test here.
      ASSERT_EQ(3u, packed->GetDimension());
      EXPECT_EQ(4u, packed->GetDimension(0));
      EXPECT_EQ(1u, packed->GetDimension(1));
      EXPECT_EQ(1u, packed->GetDimension(2));
      const vexo::BaseGeometry *geometry = packed->GetGeometry();
      EXPECT_EQ(vexo::Vector3D(1.0), geometry->GetSpacing());
      EXPECT_EQ(vexo::Point3D(0.0), geometry->GetOrigin());
      EXPECT_TRUE(geometry->GetIndexToWorldTransform()->GetMatrix().GetVnlMatrix().is_identity());
    }
  }

  TEST(VoxelPacking, RefusesAnEmptyMaskAndImagesOffItsGrid)
  {
    const itk::Size<3> size{{3, 2, 1}};
    auto empty = MakeImage<unsigned char>(size, std::vector<unsigned char>(6, 0));
    try
    {
      // EXPECT_THROW would check the type only; the try block also gives access to the message.
      // FAIL leaves the test if nothing is thrown.
      packing::PackedLength(empty);
      FAIL() << "an empty mask was packed";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_STREQ(packing::EmptyMaskText, error.what());
    }
    
    // The two non-zero voxels are the first and the last of the six, so a scan that misses either
    // end counts 1 instead of 2.
    auto mask = MakeImage<unsigned char>(size, {1, 0, 0, 0, 0, 1});
    EXPECT_EQ(2u, packing::PackedLength(mask));
    // A length that is not the mask's is refused, never written past or left unfilled.
    EXPECT_THROW(packing::PackMask(mask, 1), vexo::Exception);
    // With length 1 the second value is counted but not stored, with length 3 the last voxel would
    // stay 0. In both cases Pack ends with a count of 2 and throws because it differs from the
    // length.
    EXPECT_THROW(packing::PackMask(mask, 3), vexo::Exception);
    // Fewer voxels than the mask would be read past their end; more would pair the wrong voxels.
    EXPECT_THROW(packing::PackImage(mask, 2, MakeVexoImage<short>({{3, 1, 1}}, {1, 2, 3})), vexo::Exception);
    // 3 x 2 x 2 has the mask's x and y sizes but 12 voxels instead of 6, so all three axes have to
    // be compared.
    EXPECT_THROW(packing::PackImage(mask, 2, MakeVexoImage<short>({{3, 2, 2}}, std::vector<short>(12, 1))), vexo::Exception);
    vexo::Image::Pointer flat;
    auto flatItk = itk::Image<short, 2>::New();
    flatItk->SetRegions(itk::Size<2>{{3, 2}});
    flatItk->Allocate(true);
    vexo::ItkImageToVexoImage(flatItk.GetPointer(), flat);
    // This image has the mask's 3 x 2 voxels but only two axes. The dispatch in PackImage takes
    // dimension 3 only, so it throws its own exception type before Pack compares sizes.
    EXPECT_THROW(packing::PackImage(mask, 2, flat), vexo::AccessByItkException);
  }

  // Builds the map ReadSlots expects, in which an option counts as given when its key is present.
  // Each value is the option's name plus ".nrrd", so a path in the wrong field of a slot shows up.
  ParameterMap Options(const std::vector<std::string> &names)
  {
    ParameterMap parsed;
    for (const std::string &name : names)
      parsed[name] = us::Any(name + ".nrrd");
    return parsed;
  }

  TEST(VoxelPackingSlots, AreTakenFromZeroWithoutGapsOrHalves)
  {
    struct Case
    {
      std::vector<std::string> options;
      std::vector<unsigned int> slots; // when accepted
      std::vector<std::string> inMessage; // when refused
    };
    // The refusals cover either half alone, a half slot after a complete one, a gap in the middle
    // and a gap at the start. With slots 0 and 2 given, the message has to name both "input2" and
    // the missing slot 1.
    const Case cases[] = {
      {{}, {}, {}},
      {{"input0", "output0"}, {0}, {}},
      {{"input0", "output0", "input1", "output1"}, {0, 1}, {}},
      {{"input0"}, {}, {"\"input0\" is given without \"output0\""}},
      {{"output0"}, {}, {"\"output0\" is given without \"input0\""}},
      {{"input0", "output0", "output1"}, {}, {"\"output1\" is given without \"input1\""}},
      {{"input0", "output0", "input2", "output2"}, {}, {"\"input2\" is given, but slot 1 is missing"}},
      {{"input99", "output99"}, {}, {"\"input99\" is given, but slot 0 is missing"}},
    };
    for (const Case &c : cases)
    {
      std::string label;
      for (const std::string &option : c.options)
        label += option + " ";
      SCOPED_TRACE(label);
      const ParameterMap parsed = Options(c.options);
      // An empty message list marks a case as accepted. The first case relies on this: no options
      // at all is valid and gives no slots.
      if (c.inMessage.empty())
      {
        const std::vector<packing::Slot> slots = packing::ReadSlots(parsed);
        // Stops on a length mismatch, since the loop below indexes both vectors with the same k.
        ASSERT_EQ(c.slots.size(), slots.size());
        for (std::size_t k = 0; k < slots.size(); ++k)
        {
          EXPECT_EQ(c.slots[k], slots[k].index);
          EXPECT_EQ("input" + std::to_string(c.slots[k]) + ".nrrd", slots[k].input);
          EXPECT_EQ("output" + std::to_string(c.slots[k]) + ".nrrd", slots[k].output);
        }
        continue;
      }
      try
      {
        // Only std::invalid_argument is caught below; another exception type would escape and fail
        // the test.
        packing::ReadSlots(parsed);
        FAIL() << "accepted";
      }
      catch (const std::invalid_argument &error)
      {
        for (const std::string &text : c.inMessage)
          EXPECT_NE(std::string::npos, std::string(error.what()).find(text)) << error.what();
      }
    }
  }

  TEST(VoxelPackingSlots, OptionsAreRegisteredSlotBySlot)
  {
    vexoCommandLineParser parser;
    packing::SetUpPackingParser(parser);
    const std::vector<ParameterMap> options = parser.getArgumentList();
    // Three fixed options plus two for each of the 100 slots. The positions used below depend on
    // this count, so a mismatch ends the test.
    ASSERT_EQ(203u, options.size());
    const auto text = [](const ParameterMap &option, const char *key) { return us::any_cast<std::string>(option.at(key)); };
    const auto type = [](const ParameterMap &option) { return us::any_cast<int>(option.at("valuetype")); };
    EXPECT_EQ("help", text(options[0], "longarg"));
    EXPECT_EQ("mask-input", text(options[1], "longarg"));
    EXPECT_EQ("mi", text(options[1], "shortarg"));
    // The mask input is registered with another type than the slot inputs, which share the type of
    // the outputs; the numbers pin that difference.
    EXPECT_EQ(5, type(options[1]));
    // The mask options are the mandatory ones, while a run without slots is valid.
    EXPECT_FALSE(us::any_cast<bool>(options[1].at("optional")));
    EXPECT_EQ("mask-output", text(options[2], "longarg"));
    EXPECT_EQ(8, type(options[2]));
    for (unsigned int j = 0; j < packing::SlotCount; ++j)
    {
      // Slot j follows the three fixed options as a pair: slot 0 is at positions 3 and 4, slot 99
      // at 201 and 202.
      const ParameterMap &input = options[3 + 2 * j];
      const ParameterMap &output = options[4 + 2 * j];
      // Asserted, because one misplaced option shifts all later ones and would repeat the failure
      // for each slot.
      ASSERT_EQ("input" + std::to_string(j), text(input, "longarg"));
      EXPECT_EQ("i" + std::to_string(j), text(input, "shortarg"));
      EXPECT_EQ(8, type(input));
      EXPECT_EQ("Input file", text(input, "arglabel"));
      EXPECT_EQ("input file", text(input, "arghelp"));
      ASSERT_EQ("output" + std::to_string(j), text(output, "longarg"));
      EXPECT_EQ("o" + std::to_string(j), text(output, "shortarg"));
      EXPECT_EQ("Output File", text(output, "arglabel"));
      EXPECT_EQ("Output file", text(output, "arghelp"));
    }
  }
} // namespace
