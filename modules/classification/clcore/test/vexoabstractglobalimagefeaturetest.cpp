/*
 * Checks the parts of the feature base class that work on a whole image: names and prefixes,
 * change tracking, copying and moving, number lists, and the way from options to an intensity
 * quantifier. The option tests fill the parameter dictionary, by hand or through the command line
 * parser, then initialise the quantifier and read both the settings left on the object and the
 * quantifier built from them. Options can be given under a general key such as "bins" or under the
 * class's own key such as "tf::bins", and the class's own key wins. Images have few voxels, so
 * that ranges and bin sizes can be worked out by hand.
 */
#include "globalimagefeaturetesthelpers.h"

#include <cmath>
#include <limits>

#include "vexoexception.h"

namespace
{
  using namespace globalimagefeaturetest;

  // ----- names, settings and object behaviour

  TEST(AbstractGlobalImageFeature, NewObjectHasDocumentedDefaults)
  {
    // The constructor of TestFeature fills in the three names, so they are emptied before the
    // object is compared with the defaults.
    auto feature = TestFeature::New();
    vexo::AbstractGlobalImageFeature::Pointer base = feature.GetPointer();
    feature->SetShortName("");
    feature->SetLongName("");
    feature->SetFeatureClassName("");
    EXPECT_EQ(base->GetBins(), 256);
    EXPECT_TRUE(base->GetUseBins());
    EXPECT_EQ(base->GetMaximumIntensity(), 100.0);
    EXPECT_EQ(base->GetMinimumIntensity(), 0.0);
    EXPECT_EQ(base->GetBinsize(), 1.0);
    // With only the bin count switched on, range and bin size come from the voxels. The numbers
    // checked above, such as the maximum of 100, have no effect until their flag is set.
    EXPECT_FALSE(base->GetUseMinimumIntensity() || base->GetUseMaximumIntensity() || base->GetUseBinsize() ||
                 base->GetIgnoreMask() || base->GetEncodeParameters() || base->GetUseQuantifier());
    EXPECT_EQ(base->GetDirection(), 0);
    EXPECT_TRUE(base->GetPrefix().empty() && base->GetShortName().empty() && base->GetLongName().empty() &&
                base->GetFeatureClassName().empty());
    // There is no quantifier until one is set or initialised, so code that asks for it earlier has
    // to expect a null pointer.
    EXPECT_TRUE(base->GetQuantifier().IsNull());
    EXPECT_TRUE(base->GetMorphMask().IsNull());
    EXPECT_TRUE(base->GetParameter().empty());
    EXPECT_STREQ(base->GetNameOfClass(), "AbstractGlobalImageFeature");
    EXPECT_TRUE(base->RequestedRegionIsOutsideOfTheBufferedRegion());
    EXPECT_FALSE(base->VerifyRequestedRegion());
  }

  // TestFeature itself does not appear in the list, as it declares no class name of its own. The
  // last entry is compared through typeid because its text depends on the compiler.
  TEST(AbstractGlobalImageFeature, ClassHierarchyStartsWithOwnNameThenBaseData)
  {
    auto feature = TestFeature::New();
    const auto list = feature->GetClassHierarchy();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], "AbstractGlobalImageFeature");
    EXPECT_EQ(list[1], "BaseData");
    EXPECT_EQ(list[4], typeid(itk::LightObject).name());
  }

  // The option prefix joins prefix and short name with "::" and drops the separator when the
  // prefix is empty. The description prefix is built from the feature class name, so setting the
  // prefix "a" leaves it unchanged.
  TEST(AbstractGlobalImageFeature, OptionPrefixAndFeatureDescriptionPrefix)
  {
    auto feature = TestFeature::New();
    feature->SetShortName("fo");
    feature->SetFeatureClassName("First Order");
    EXPECT_EQ(feature->GetOptionPrefix(), "fo");
    feature->SetPrefix("a");
    EXPECT_EQ(feature->GetOptionPrefix(), "a::fo");
    EXPECT_EQ(feature->FeatureDescriptionPrefix(), "First Order::");
    feature->SetEncodeParameters(true);
    // A new object uses the bin count alone (256 bins from the masked range).
    EXPECT_EQ(feature->FeatureDescriptionPrefix(), "First Order::Bins-256::");
  }

  // The separator after the encoding is written even when the encoding is empty. The result is
  // "First Order" + "::" + "" + "::", hence four colons in a row.
  TEST(AbstractGlobalImageFeature, BaseEncodingIsEmpty)
  {
    struct PlainFeature : TestFeature
    {
      // Goes back past TestFeature's override to the base's version, which is the one tested here.
      std::string GetCurrentFeatureEncoding() override { return vexo::AbstractGlobalImageFeature::GetCurrentFeatureEncoding(); }
    };
    // The New() inherited from TestFeature would create a TestFeature, so the object is made
    // directly. The extra reference that comes with new is then given back, leaving the smart
    // pointer as the sole owner.
    itk::SmartPointer<PlainFeature> feature = new PlainFeature;
    feature->UnRegister();
    feature->SetFeatureClassName("First Order");
    feature->SetEncodeParameters(true);
    EXPECT_EQ(feature->FeatureDescriptionPrefix(), "First Order::::");
  }

  // ITK pipelines use the modification time to decide what has to be computed again, so setting an
  // equal value must not change it. Assigning the parameter dictionary does not change it even
  // with new content, so the time cannot be used to notice new options.
  TEST(AbstractGlobalImageFeature, SettersMarkModifiedOnlyOnChange)
  {
    auto feature = TestFeature::New();
    struct Case
    {
      const char *what;
      std::function<void()> set;
      bool changes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto quantifier = vexo::IntensityQuantifier::New();
    // The rows run in this order on one object and build on each other: the second NaN row needs
    // the first, and "same quantifier" needs the row before it. Moving a row can change its
    // expected result.
    const Case cases[] = {
      {"same short name", [&] { feature->SetShortName("tf"); }, false},
      {"other short name", [&] { feature->SetShortName("tg"); }, true},
      {"same bins", [&] { feature->SetBins(256); }, false},
      {"other bins", [&] { feature->SetBins(8); }, true},
      {"same maximum", [&] { feature->SetMaximumIntensity(100.0); }, false},
      {"NaN minimum", [&] { feature->SetMinimumIntensity(nan); }, true},
      {"NaN minimum again", [&] { feature->SetMinimumIntensity(nan); }, true}, // NaN != NaN
      {"same use-bins flag", [&] { feature->SetUseBins(true); }, false},
      {"other quantifier", [&] { feature->SetQuantifier(quantifier); }, true},
      {"same quantifier", [&] { feature->SetQuantifier(quantifier); }, false},
      {"parameter dictionary", [&] { feature->SetParameter({{"bins", us::Any(3)}}); }, false},
    };
    for (const auto &c : cases)
    {
      // ITK takes modification times from a counter that only goes up, so any call of Modified()
      // gives a different number, however quickly it follows.
      const auto before = feature->GetMTime();
      c.set();
      EXPECT_EQ(feature->GetMTime() != before, c.changes) << c.what;
    }
    EXPECT_EQ(feature->GetQuantifier().GetPointer(), quantifier.GetPointer());
  }

  // Copy and source point to the same quantifier, so a change made inside it is seen through both.
  // After a move the strings and the dictionary of the source are empty, while numbers, flags and
  // pointers are copied and stay readable in the source.
  TEST(AbstractGlobalImageFeature, CopySharesPointersAndMoveEmptiesNamesAndDictionary)
  {
    auto source = TestFeature::New();
    source->SetPrefix("p");
    source->SetBins(12);
    source->SetIgnoreMask(true);
    source->SetParameter({{"bins", us::Any(3)}});
    source->SetQuantifier(vexo::IntensityQuantifier::New());

    // Feature objects live on the heap under a counted reference, as New() makes them.
    itk::SmartPointer<TestFeature> copy = new TestFeature(*source);
    // Returns the reference that new started with, so that the object is deleted together with the
    // smart pointer.
    copy->UnRegister();
    EXPECT_EQ(copy->GetQuantifier().GetPointer(), source->GetQuantifier().GetPointer());
    EXPECT_EQ(copy->GetOptionPrefix(), "p::tf");
    EXPECT_EQ(copy->GetBins(), 12);
    EXPECT_TRUE(copy->GetIgnoreMask());
    EXPECT_EQ(copy->GetParameter().size(), 1u);

    // The copy above was taken first because the source loses its names and dictionary here. The
    // source object itself stays alive under its own counted reference.
    itk::SmartPointer<TestFeature> moved = new TestFeature(std::move(*source));
    moved->UnRegister();
    EXPECT_EQ(moved->GetLongName(), "test-feature");
    EXPECT_EQ(moved->GetParameter().size(), 1u);
    EXPECT_TRUE(source->GetPrefix().empty() && source->GetShortName().empty() && source->GetLongName().empty() &&
                source->GetFeatureClassName().empty());
    EXPECT_TRUE(source->GetParameter().empty());
    EXPECT_EQ(source->GetBins(), 12);
    EXPECT_TRUE(source->GetIgnoreMask());
    // The move leaves the quantifier pointer of the source in place, so both objects still share
    // the one quantifier.
    EXPECT_EQ(moved->GetQuantifier().GetPointer(), source->GetQuantifier().GetPointer());
  }

  // Each piece between separators is read as a number from its start, and what follows the number
  // is ignored. Text without a number becomes 0, whereas an empty or blank piece with another
  // piece behind it is an error.
  TEST(AbstractGlobalImageFeature, SplitDouble)
  {
    auto feature = TestFeature::New();
    struct Case
    {
      const char *text;
      std::vector<double> expected;
    };
    const Case cases[] = {
      {"1;2.5;-3e2", {1.0, 2.5, -300.0}},
      {"", {}},
      {"4;", {4.0}},           // a separator at the end adds no piece
      {"2mm", {2.0}},          // the number prefix is read
      {"x", {0.0}},            // no number at all counts as 0
      {"  7;\t8", {7.0, 8.0}}, // leading blanks are skipped
    };
    for (const auto &c : cases)
      EXPECT_EQ(feature->SplitDouble(c.text, ';'), c.expected) << c.text;
    // The empty piece stands in the middle, at the start, or consists of a blank only. Compare
    // "4;" above, where nothing follows the last separator and no error arises.
    for (const char *bad : {"1;;2", ";1", "1; ;2"})
      EXPECT_THROW(feature->SplitDouble(bad, ';'), vexo::Exception) << bad;
  }

  // ----- quantifier options

  TEST(AbstractGlobalImageFeatureQuantifierOptions, RegisteredWithNamesTypesAndTexts)
  {
    // Prefix "g" and short name "tf" give the option prefix "g::tf", which must stand in front of
    // both the long and the short form of each option.
    auto feature = TestFeature::New();
    feature->SetPrefix("g");
    vexoCommandLineParser parser;
    feature->AddQuantifierArguments(parser);
    struct Row
    {
      const char *longName;
      const char *shortName;
      int type;
      const char *label;
      const char *help;
    };
    // The rows follow the order of registration, because the list is compared by position. Labels
    // and help texts are compared letter for letter, including the blank at the end of the help
    // for the bins.
    const Row expected[] = {
      {"g::tf::minimum", "g::tf::min", 4, "Minium Intensity for Quantification",
       "Defines the minimum Intensity used for Quantification"},
      {"g::tf::maximum", "g::tf::max", 4, "Maximum Intensity for Quantification",
       "Defines the maximum Intensity used for Quantification"},
      {"g::tf::bins", "g::tf::bins", 3, "Number of Bins", "Define the number of bins that is used "},
      {"g::tf::binsize", "g::tf::binsize", 4, "Binsize", "Define the size of the used bins"},
      {"g::tf::ignore-global-histogram", "g::tf::ignore-global-histogram", 1, "Ignore the global histogram Parameters",
       "Ignores the global histogram parameters"},
      {"g::tf::ignore-mask-for-histogram", "g::tf::ignore-mask", 1, "Ignore the global histogram Parameters",
       "Ignores the global histogram parameters"},
    };
    const auto list = parser.getArgumentList();
    // A wrong number of options ends the test here, since the loop would otherwise read past the
    // end of the table.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i)
    {
      const auto &a = list[i];
      EXPECT_EQ(us::any_cast<std::string>(a.at("longarg")), expected[i].longName);
      EXPECT_EQ(us::any_cast<std::string>(a.at("shortarg")), expected[i].shortName);
      EXPECT_EQ(us::any_cast<int>(a.at("valuetype")), expected[i].type) << expected[i].longName;
      EXPECT_EQ(us::any_cast<std::string>(a.at("arglabel")), expected[i].label);
      EXPECT_EQ(us::any_cast<std::string>(a.at("arghelp")), expected[i].help);
      // No option brings a default value and each is optional, so a user may leave any of them
      // out.
      EXPECT_TRUE(a.at("defaultvalue").Empty());
      EXPECT_TRUE(us::any_cast<bool>(a.at("optional")));
      EXPECT_FALSE(us::any_cast<bool>(a.at("ignorerest")) || us::any_cast<bool>(a.at("deprecated")));
    }

    // Without short name and prefix the option names begin with "::".
    auto unnamed = TestFeature::New();
    unnamed->SetShortName("");
    vexoCommandLineParser other;
    unnamed->AddQuantifierArguments(other);
    // Index 2 is the third registered option, the bin count, as in the table above.
    EXPECT_EQ(us::any_cast<std::string>(other.getArgumentList()[2].at("longarg")), "::bins");
  }

  // Follows the options from the command line text through the parser and the dictionary to the
  // quantifier. Short names take one dash and long names two, and the mask switch stands without a
  // value. Without "--test-feature" TestFeature would return before setting up anything.
  TEST(AbstractGlobalImageFeatureQuantifierOptions, ParsedCommandLineReachesTheQuantifier)
  {
    const itk::Size<3> size = {{2, 2, 2}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[0] + 2 * i[1] + 4 * i[2]); });
    auto feature = TestFeature::New();
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    bool ok = false;
    const ParameterMap parameter = parser.parseArguments(
      std::vector<std::string>{"prog", "--test-feature", "-tf::min", "1.5", "-tf::bins", "8", "-tf::ignore-mask",
                               "--tf::binsize", "0.5"},
      &ok);
    ASSERT_TRUE(ok);
    feature->SetParameter(parameter);
    FeatureValueList list;
    // The quantifier is set up twice on this path: first from the dictionary, then by
    // CalculateFeatures from the settings stored on the object. The stored settings must therefore
    // be enough to lead to the same bins and range.
    feature->CalculateFeaturesUsingParameters(image, FullMask(size), FullMask(size), list);

    // The numbers 1.5 and 0.5 are exact in binary, so they can be compared without a tolerance
    // after parsing.
    EXPECT_EQ(feature->GetMinimumIntensity(), 1.5);
    EXPECT_TRUE(feature->GetUseMinimumIntensity() && feature->GetUseBins() && feature->GetUseBinsize() &&
                feature->GetIgnoreMask());
    // The maximum was not given, and its flag stays off although the quantifier ends up with a
    // computed maximum.
    EXPECT_FALSE(feature->GetUseMaximumIntensity());
    // Minimum, bins and bin size given: the range is 1.5 + 8 x 0.5 = 5.5, whatever the image holds.
    auto quantifier = feature->GetQuantifier();
    ASSERT_TRUE(quantifier.IsNotNull());
    EXPECT_EQ(quantifier->GetMinimum(), 1.5);
    EXPECT_EQ(quantifier->GetBins(), 8u);
    EXPECT_EQ(quantifier->GetMaximum(), 5.5);
    // The text names just the settings that were given. The maximum of 5.5 follows from the others
    // and is left out.
    EXPECT_EQ(feature->QuantifierParameterString(), "Min-1.5_Bins-8_BS-0.5");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "Test Features::Mean");
  }

  // Three bin counts compete in the first part: the caller's 16, the general 64 and the class's
  // own 32, which wins. The second part shows that a failing call is not undone: settings read
  // before the error stay changed, while the earlier quantifier is kept.
  TEST(AbstractGlobalImageFeatureQuantifierOptions, ClassOptionWinsAndWrongTypeLeavesEarlierSettings)
  {
    const itk::Size<3> size = {{2, 2, 1}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[0] + 2 * i[1]); });
    const auto mask = FullMask(size);

    auto feature = TestFeature::New();
    feature->SetParameter({{"bins", us::Any(64)}, {"tf::bins", us::Any(32)}});
    feature->InitializeQuantifierFromParameters(image, mask, 16);
    EXPECT_EQ(feature->GetBins(), 32);
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 32u);

    // "ignore-mask-for-histogram" is read before "bins", whose double value is not the parser's int.
    auto quantifier = feature->GetQuantifier();
    // The whole dictionary is replaced, so the earlier bin counts are gone and the general "bins"
    // is the one that is read.
    feature->SetParameter({{"ignore-mask-for-histogram", us::Any(true)}, {"bins", us::Any(8.0)}});
    EXPECT_THROW(feature->InitializeQuantifierFromParameters(image, mask, 16), us::BadAnyCastException);
    EXPECT_TRUE(feature->GetIgnoreMask());
    // Compares addresses. The local smart pointer keeps the first quantifier alive, so a new
    // object could not turn up at the same address by chance.
    EXPECT_EQ(feature->GetQuantifier().GetPointer(), quantifier.GetPointer());
  }

  // Values are 0, 4, 8 and 12. Skipping the general count of 64 leaves the caller's 16, which
  // gives a bin size of 12 / 16 = 0.75; with 64 bins it would be 0.1875.
  TEST(AbstractGlobalImageFeatureQuantifierOptions, IgnoreGlobalHistogramNamesTheDefaultBinCountInUse)
  {
    const itk::Size<3> size = {{2, 2, 1}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(4 * (i[0] + 2 * i[1])); });
    auto feature = TestFeature::New();
    feature->SetParameter({{"tf::ignore-global-histogram", us::Any(true)}, {"bins", us::Any(64)}});
    feature->InitializeQuantifierFromParameters(image, FullMask(size), 16);
    EXPECT_FALSE(feature->GetUseBins());
    EXPECT_EQ(feature->GetBins(), 256); // global "bins" was skipped
    // Masked range 0 to 12 with the caller's 16 bins, and the text says so.
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 16u);
    EXPECT_EQ(feature->GetQuantifier()->GetBinsize(), 0.75);
    // The encoding has to name the 16 bins really used. GetBins still returns 256 here, so a text
    // built from that setting alone would be wrong.
    EXPECT_EQ(feature->QuantifierParameterString(), "Bins-16");
  }

  // The switch counts by its value when it holds a bool, and by its presence when it holds another
  // type. Each row checks bin count and bin size, which together show whether the general "bins"
  // was read or skipped.
  TEST(AbstractGlobalImageFeatureQuantifierOptions, IgnoreGlobalHistogramFalseKeepsTheGeneralBinning)
  {
    // Values 0 to 12 in steps of 4, all masked: 8 general bins give a bin size of 12 / 8 = 1.5, the
    // caller's 16 bins 0.75.
    const itk::Size<3> size = {{2, 2, 1}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(4 * (i[0] + 2 * i[1])); });
    const auto mask = FullMask(size);
    struct Case
    {
      const char *what;
      us::Any ignoreGlobal;
      unsigned int bins;
      double binsize;
      bool ignoreMask; // the class's explicit "false" overrides the general key
    };
    const Case cases[] = {
      {"false, as an unticked panel row passes it", us::Any(false), 8, 1.5, false},
      {"true, as the command line stores the switch", us::Any(true), 16, 0.75, false},
      {"a value of another type: present, as before", us::Any(std::string("no")), 16, 0.75, false},
    };
    for (const Case &c : cases)
    {
      auto feature = TestFeature::New();
      // The general key asks for the mask to be ignored and the class's own key says no. The
      // class's "false" has to win in every row, so an explicit false is not the same as a missing
      // option.
      feature->SetParameter({{"tf::ignore-global-histogram", c.ignoreGlobal},
                             {"bins", us::Any(8)},
                             {"ignore-mask-for-histogram", us::Any(true)},
                             {"tf::ignore-mask-for-histogram", us::Any(false)}});
      feature->InitializeQuantifierFromParameters(image, mask, 16);
      EXPECT_EQ(feature->GetQuantifier()->GetBins(), c.bins) << c.what;
      EXPECT_EQ(feature->GetQuantifier()->GetBinsize(), c.binsize) << c.what;
      // The mask covers the whole image, so ignoring it would not change the range or the bin
      // size. Only the flag itself can show which key was followed.
      EXPECT_EQ(feature->GetIgnoreMask(), c.ignoreMask) << c.what;
    }
  }

  // Each message starts with the key the user really wrote, general or with the class's prefix, so
  // that the mistake can be found among the options. Where the range comes from the voxels, the
  // text says "masked" or "image" depending on the mask option; both ranges are 0 to 7 here, so
  // only the wording differs.
  TEST(AbstractGlobalImageFeatureQuantifierOptions, InvalidValuesAreReportedWithTheOptionName)
  {
    // Voxel values 0 to 7, all inside the mask: masked and image range 0 to 7.
    const itk::Size<3> size = {{2, 2, 2}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[0] + 2 * i[1] + 4 * i[2]); });
    const auto mask = FullMask(size);
    // A float, like the other intensities and bin sizes in the table, while bin counts are given
    // as int.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
      ParameterMap parameter;
      const char *message; // the start of the description after the option's name
    };
    // The row with NaN ends its expected text before the printed value, because the spelling of
    // NaN differs between platforms. For the rows with a bin count and one end given, a minimum of
    // 8 against a voxel maximum of 7 leaves a width of -1 to divide into bins.
    const Case cases[] = {
      {{{"bins", us::Any(0)}}, "Option \"bins\": the number of bins must be at least 1, got 0"},
      {{{"tf::bins", us::Any(-2)}}, "Option \"tf::bins\": the number of bins must be at least 1, got -2"},
      {{{"binsize", us::Any(0.0f)}}, "Option \"binsize\": the bin size must be a finite number above 0, got 0"},
      {{{"tf::binsize", us::Any(-1.0f)}}, "Option \"tf::binsize\": the bin size must be a finite number above 0, got -1"},
      {{{"binsize", us::Any(inf)}}, "Option \"binsize\": the bin size must be a finite number above 0, got inf"},
      {{{"tf::binsize", us::Any(std::nanf(""))}}, "Option \"tf::binsize\": the bin size must be a finite number above 0"},
      {{{"minimum-intensity", us::Any(inf)}}, "Option \"minimum-intensity\": the minimum intensity must be a finite number"},
      // 5 above 3 with bins: the given range is empty.
      {{{"minimum-intensity", us::Any(5.0f)}, {"tf::maximum", us::Any(3.0f)}},
       "Option \"minimum-intensity\": the minimum intensity 5 lies above the maximum intensity 3 (\"tf::maximum\")"},
      // Bin-size rules take the other end from the voxels (range 0 to 7); "ignore-global-histogram"
      // switches the bin count off, so that these rules come before the one of minimum, bins and bin size.
      {{{"tf::ignore-global-histogram", us::Any(true)}, {"tf::minimum", us::Any(8.0f)}, {"tf::binsize", us::Any(1.0f)}},
       "Option \"tf::minimum\": the minimum intensity 8 lies above the masked maximum 7"},
      {{{"tf::ignore-global-histogram", us::Any(true)},
        {"tf::minimum", us::Any(8.0f)},
        {"tf::binsize", us::Any(1.0f)},
        {"tf::ignore-mask-for-histogram", us::Any(true)}},
       "Option \"tf::minimum\": the minimum intensity 8 lies above the image maximum 7"},
      {{{"tf::ignore-global-histogram", us::Any(true)}, {"tf::maximum", us::Any(-1.0f)}, {"tf::binsize", us::Any(1.0f)}},
       "Option \"tf::maximum\": the maximum intensity -1 lies below the masked minimum 0"},
      // The same with a bin count: the bin size would be negative.
      {{{"tf::minimum", us::Any(8.0f)}}, "Option \"tf::minimum\": the minimum intensity 8 lies above the masked maximum 7"},
      {{{"maximum-intensity", us::Any(-1.0f)}, {"ignore-mask-for-histogram", us::Any(true)}},
       "Option \"maximum-intensity\": the maximum intensity -1 lies below the image minimum 0"},
    };
    for (const auto &c : cases)
    {
      // A new object per row, so that the check for a null quantifier below cannot be affected by
      // an earlier row.
      auto feature = TestFeature::New();
      feature->SetParameter(c.parameter);
      try
      {
        feature->InitializeQuantifierFromParameters(image, mask, 16);
        // Reached only if no exception came. The failure is recorded and the remaining rows still
        // run.
        ADD_FAILURE() << "no error for " << c.message;
      }
      catch (const vexo::Exception &e)
      {
        // Searching backwards from position 0 can match only at the very start, so the result 0
        // means that the description begins with the expected text. What follows it is left open.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      }
      // The options are checked before a quantifier is stored, so a rejected setting leaves none
      // behind.
      EXPECT_TRUE(feature->GetQuantifier().IsNull()) << c.message;
    }

    // A range given by the user may be a single value.
    auto feature = TestFeature::New();
    // Equal ends give a range of width 0, which is accepted, whereas the minimum of 5 above the
    // maximum of 3 was rejected in the table. The comparison must stay strict for this to hold.
    feature->SetParameter({{"minimum-intensity", us::Any(3.0f)}, {"maximum-intensity", us::Any(3.0f)}});
    EXPECT_NO_THROW(feature->InitializeQuantifierFromParameters(image, mask, 16));
  }
} // namespace
