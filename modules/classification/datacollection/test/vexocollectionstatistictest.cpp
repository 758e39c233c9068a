/*
 * Checks the per-class comparison of a test label image with a gold standard inside a mask:
 * counts, derived measures, printed texts and boundary distances. Label images with known counts
 * are put into a collection, a helper sets up the statistic, and Update counts before results are
 * printed, read or extended by ComputeRMSD. Counts add up over repeated updates. Records are read
 * by class and then by image, in the order in which the images are walked. Expected texts are
 * compared character by character, so any change of spacing, rounding or separators in the output
 * shows here.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionstatistic.h"
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"

#include <itkSignedDanielssonDistanceMapImageFilter.h>

#include <gtest/gtest.h>
#include <quolog.h>

#include <cmath>
#include <sstream>

using vexotest::MakeCollection;
using vexotest::MakeItkImage;
using vexotest::MakeToolkitImage;

namespace
{
  // Maps label 1 to class 0 and label 2 to class 1, while label 0 belongs to neither class. Its
  // address is the default argument of Statistic, and at namespace scope it stays valid for the
  // whole test run.
  const vexo::BinaryValueminusOneToIndexMapper MinusOne;

  /** Every label its own class. */
  class IdentityMapper : public vexo::ValueToIndexMapper
  {
  public:
    // Label 0 is class 0 here and label 1 is class 1, so the background counts as a class too.
    unsigned char operator()(unsigned char value) const override { return value; }
  };

  /** 16 voxels with labels 1 (class 0) and 2 (class 1): for class 0 TP 3 (1,1), FN 2 (1,2), FP 1
   *  (2,1) and TN 10 (2,2); so for class 1 TP 10, FN 1, FP 2, TN 3. */
  vexo::DataCollection::Pointer SixteenVoxels()
  {
    const itk::Size<3> size = {{4, 4, 1}};
    std::vector<unsigned char> gold = {1, 1, 1, 1, 1, 2};
    std::vector<unsigned char> test = {1, 1, 1, 2, 2, 1};
    // Keeps the six values above and appends ten 2s to each image, which gives the ten voxels
    // where both say class 1.
    gold.resize(16, 2);
    test.resize(16, 2);
    // Gold standard and test are stored as toolkit images and the mask as an ITK image, so the
    // statistic has to cope with both kinds in one group.
    return MakeCollection({{"GTV", MakeToolkitImage<unsigned char>(size, gold).GetPointer()},
                           {"test", MakeToolkitImage<unsigned char>(size, test).GetPointer()},
                           {"mask", MakeItkImage<unsigned char>(size, {1}).GetPointer()}});
  }

  // Uses the same mapper for gold standard and test. It is passed on by address, so a caller's own
  // mapper has to outlive the statistic returned here.
  vexo::CollectionStatistic Statistic(vexo::DataCollection::Pointer collection, std::size_t classes = 2, const vexo::ValueToIndexMapper *mapper = &MinusOne)
  {
    vexo::CollectionStatistic statistic;
    statistic.SetCollection(collection);
    statistic.SetClassCount(classes);
    statistic.SetGoldName("GTV");
    statistic.SetTestName("test");
    statistic.SetMaskName("mask");
    statistic.SetGroundTruthValueToIndexMapper(mapper);
    statistic.SetTestValueToIndexMapper(mapper);
    return statistic;
  }

  const std::string Dashes =
    "|--------|-------------|-------------|-------------|-------------|-------------|-------------|-------------|--------------|\n";
  const std::string Rule = "========================================================";
} // namespace

TEST(CollectionStatistic, CountsMeasuresAndTheirTexts)
{
  vexo::CollectionStatistic statistic = Statistic(SixteenVoxels());
  ASSERT_TRUE(statistic.Update());
  std::ostringstream out, sout;
  // The first stream receives the table and the second the semicolon-separated lines. The flag
  // asks for the header line, and "L" fills its Label column.
  statistic.Print(out, sout, true, "L");

  const std::vector<vexo::StatisticData> class0 = statistic.GetStatisticData(0);
  ASSERT_EQ(class0.size(), 1u);
  EXPECT_EQ(class0[0].TP, 3u);
  EXPECT_EQ(class0[0].FP, 1u);
  EXPECT_EQ(class0[0].TN, 10u);
  EXPECT_EQ(class0[0].FN, 2u);
  // With TP 3, FP 1 and FN 2, DICE is 2*3 / (2*3 + 1 + 2) = 6/9 and Jaccard is 3 / (3 + 1 + 2) =
  // 0.5. Sensitivity is 3 / (3 + 2) and specificity 10 / (10 + 1).
  EXPECT_DOUBLE_EQ(class0[0].DICE, 6.0 / 9);
  EXPECT_DOUBLE_EQ(class0[0].Jaccard, 0.5);
  EXPECT_DOUBLE_EQ(class0[0].Sensitivity, 0.6);
  EXPECT_DOUBLE_EQ(class0[0].Specificity, 10.0 / 11);
  // The value -1 marks a distance that has not been computed.
  EXPECT_EQ(class0[0].RMSD, -1.0);

  // Weights: class 0 has 3 + 2 = 5 gold voxels, class 1 has 11, W = 16. The weighted count means
  // are the count sums over W: 13/16, 13/16, 3/16 and 3/16, all 0. The complete record has 13
  // agreeing voxels and 3 disagreeing ones.
  const std::string expectedTable = Rule + " Image   0 " + Rule + "\n" + " Image ID : GTV\n" + Dashes +
    "| Class  |    DICE     |   Jaccard   | Sensitivity | Specificity |     TP      |     TN      |     FP      |      FN      |\n" + Dashes +
    "|      0 |     0.66667 |         0.5 |         0.6 |     0.90909 |           3 |          10 |           1 |           2  |\n"
    "|      1 |     0.86957 |     0.76923 |     0.90909 |         0.6 |          10 |           3 |           2 |           1  |\n" + Dashes +
    "| Mean   |     0.76812 |     0.63462 |     0.75455 |     0.75455 |           6 |           6 |           1 |           1  |\n"
    "| W-Mean |     0.80616 |      0.6851 |      0.8125 |     0.69659 |           0 |           0 |           0 |           0  |\n"
    "| Compl. |      x      |      x      |      0.8125 |      x      |          13 |           0 |           3 |           3  |\n" + Dashes + "\n";
  // The plain means of the counts lose their fraction: TP is (3 + 10) / 2 = 6.5 and shows as 6, FP
  // is 1.5 and shows as 1. The weighted DICE is (5 * 0.66667 + 11 * 0.86957) / 16 = 0.80616.
  EXPECT_EQ(out.str(), expectedTable);

  // The header ends with a semicolon before the line break while the data lines do not. Both have
  // 37 named or filled columns.
  const std::string header =
    "Label;ImageName;DICE-Class-0;Jaccard-Class-0;Sensitivity-Class-0;Specificity-Class-0;TP-Class-0;TN-Class-0;FP-Class-0;FN-Class-0;"
    "DICE-Class-1;Jaccard-Class-1;Sensitivity-Class-1;Specificity-Class-1;TP-Class-1;TN-Class-1;FP-Class-1;FN-Class-1;"
    "DICE-MEAN;Jaccard-MEAN;Sensitivity-MEAN;Specificity-MEAN;TP-MEAN;TN-MEAN;FP-MEAN;FN-MEAN;"
    "DICE-WMEAN;Jaccard-WMEAN;Sensitivity-WMEAN;Specificity-WMEAN;TP-WMEAN;TN-WMEAN;FP-WMEAN;FN-WMEAN;"
    "COMPLETE-TRUE/FALSE;COMPLETE-TRUES;COMPLETE_FALSE;\n";
  // These are the values of the table with six significant digits instead of five.
  const std::string line = "L;GTV;0.666667;0.5;0.6;0.909091;3;10;1;2;0.869565;0.769231;0.909091;0.6;10;3;2;1;"
                           "0.768116;0.634615;0.754545;0.754545;6;6;1;1;0.806159;0.685096;0.8125;0.696591;0;0;0;0;0.8125;13;3\n";
  EXPECT_EQ(sout.str(), header + line);
  // Print leaves its precision of 5 set on the table stream.
  EXPECT_EQ(out.precision(), 5);
}

TEST(CollectionStatistic, ASecondUpdateDoublesTheCountsButNotTheMeasures)
{
  vexo::CollectionStatistic statistic = Statistic(SixteenVoxels());
  ASSERT_TRUE(statistic.Update());
  ASSERT_TRUE(statistic.Update());
  std::ostringstream out, sout;
  statistic.Print(out, sout, false, "L");
  const vexo::StatisticData record = statistic.GetStatisticData(1)[0];
  // Twice the 10 of a single update. Ratios stay the same because numerator and denominator both
  // double: DICE is 40 / (40 + 4 + 2) = 20/23.
  EXPECT_EQ(record.TP, 20u);
  EXPECT_EQ(record.TN, 6u);
  EXPECT_DOUBLE_EQ(record.DICE, 20.0 / 23);
  // Without the header the text begins with the data line, so a prefix test reaches the doubled
  // counts of class 0.
  EXPECT_EQ(sout.str().rfind("L;GTV;0.666667;0.5;0.6;0.909091;6;20;2;4;", 0), 0u) << sout.str();
}

TEST(CollectionStatistic, ImagesWithoutGoldVoxelsOrMaskVoxels)
{
  // Image A: no gold-standard voxel of any class (W = 0). Image B: an empty mask.
  const itk::Size<3> size = {{2, 1, 1}};
  auto a = MakeCollection({{"GTV", MakeItkImage<unsigned char>(size, {0}).GetPointer()},
                           {"test", MakeItkImage<unsigned char>(size, {0, 2}).GetPointer()},
                           {"mask", MakeItkImage<unsigned char>(size, {1}).GetPointer()}});
  auto b = MakeCollection({{"GTV", MakeItkImage<unsigned char>(size, {1}).GetPointer()},
                           {"test", MakeItkImage<unsigned char>(size, {1}).GetPointer()},
                           {"mask", MakeItkImage<unsigned char>(size, {0}).GetPointer()}});
  auto root = MakeCollection({{"A", a.GetPointer()}, {"B", b.GetPointer()}});
  vexo::CollectionStatistic statistic = Statistic(root);
  quolog::ScopedCapture log;
  ASSERT_TRUE(statistic.Update());
  std::ostringstream out, sout;
  statistic.Print(out, sout, false, "L");
  // A: voxel 0 is 0/0 in both (TN everywhere, TP in the complete record); voxel 1 tests class 1
  // against no class (FP for class 1, TN for class 0). The weighted means of the measures are
  // 0/0, those of the counts 0.
  const std::string lineA = "L;A/GTV;0;0;0;1;0;2;0;0;0;0;0;0.5;0;1;1;0;0;0;0;0.75;0;1;0;0;nan;nan;nan;nan;0;0;0;0;0.5;1;1\n";
  const std::string lineB = "L;B/GTV;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;nan;nan;nan;nan;0;0;0;0;0;0;0\n";
  // In A, class 1 has TN 1 and FP 1, so its specificity is 0.5 and the mean with class 0 is (1 +
  // 0.5) / 2 = 0.75. The mean TN of 1.5 is cut to 1. In B nothing is counted: the class measures
  // print as 0 instead of 0/0, and only the weighted means of the measures become nan.
  EXPECT_EQ(sout.str(), lineA + lineB);
  std::vector<std::string> texts;
  for (const auto &message : log.Messages())
    texts.push_back(message.text);
  // Just the two voxels of A lie inside a mask, so two points are evaluated, yet B still gets its
  // own record and its own message.
  EXPECT_EQ(texts, (std::vector<std::string>{"New Image: A/GTV", "New Image: B/GTV", "Evaluated 2 points", "m_ImageClassStatistic.size(): 2"}));
}

TEST(CollectionStatistic, RefusalsAndNothingToPrint)
{
  std::ostringstream out, sout;
  vexo::CollectionStatistic empty = Statistic(SixteenVoxels());
  // Nothing has been counted yet, so neither stream receives any text.
  empty.Print(out, sout, false, "L");
  EXPECT_EQ(out.str() + sout.str(), "");

  struct RefusalCase
  {
    const char *name;
    vexo::CollectionStatistic statistic;
    std::string message;
  };
  std::vector<RefusalCase> cases = {
    {"NoGoldMapper", Statistic(SixteenVoxels()), vexo::CollectionStatisticGroundTruthMapperText},
    {"NoTestMapper", Statistic(SixteenVoxels()), vexo::CollectionStatisticTestMapperText},
    {"NoClasses", Statistic(SixteenVoxels(), 0), vexo::CollectionStatisticClassCountText},
  };
  // The mappers are removed by position, so the first two cases have to stay in this order.
  cases[0].statistic.SetGroundTruthValueToIndexMapper(nullptr);
  cases[1].statistic.SetTestValueToIndexMapper(nullptr);
  for (RefusalCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so that the single message expected belongs to this refusal.
    quolog::ScopedCapture log;
    EXPECT_FALSE(c.statistic.Update());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].level, quolog::Error);
    EXPECT_EQ(log.Messages()[0].text, c.message);
    // A refused update leaves no records. Asking for class 0 gives an empty list even in the case
    // with no classes at all.
    EXPECT_TRUE(c.statistic.GetStatisticData(0).empty());
  }
  // This statistic has no test mapper and no counts. Where Update logs an error and returns false,
  // ComputeRMSD throws.
  EXPECT_THROW(cases[1].statistic.ComputeRMSD(), vexo::Exception);

  vexo::CollectionStatistic counted = Statistic(SixteenVoxels());
  ASSERT_TRUE(counted.Update());
  // With two classes the valid indices are 0 and 1.
  EXPECT_THROW(counted.GetStatisticData(2), vexo::Exception);

  // A test image of another size than its gold standard is refused before anything is counted.
  auto collection = SixteenVoxels();
  // Replaces the test image by one of 4x3 voxels against the 4x4 of the gold standard and the
  // mask.
  collection->SetData(MakeItkImage<unsigned char>({{4, 3, 1}}).GetPointer(), "test");
  vexo::CollectionStatistic outOfStep = Statistic(collection);
  EXPECT_THROW(outOfStep.Update(), vexo::Exception);
  EXPECT_TRUE(outOfStep.GetStatisticData(0).empty());
}

TEST(CollectionStatistic, RMSDCountsTestedVoxelsWithAnOtherClassNeighbourInTheImage)
{
  // With every label its own class: the tested region is label != 0, and a voxel of it is at the
  // boundary when a face neighbour inside the image is not of class 1. Row 0 (x = 0..4) tests
  // 0 1 1 1 0: voxels 1 and 3 touch a 0; voxel 2 touches only 1s and the outside. Row 1 tests
  // 1 1 0 0 0: voxel 0 touches the outside and a 1, voxel 1 touches a 0.
  const itk::Size<3> size = {{5, 1, 1}};
  // Both rows share this gold standard, so one reference distance map below serves for both.
  const std::vector<unsigned char> gold = {0, 1, 1, 1, 0};
  auto rowA = MakeCollection({{"GTV", MakeItkImage<unsigned char>(size, gold).GetPointer()},
                              {"test", MakeItkImage<unsigned char>(size, {0, 1, 1, 1, 0}).GetPointer()},
                              {"mask", MakeItkImage<unsigned char>(size, {1}).GetPointer()}});
  auto rowB = MakeCollection({{"GTV", MakeItkImage<unsigned char>(size, gold).GetPointer()},
                              {"test", MakeItkImage<unsigned char>(size, {1, 1, 0, 0, 0}).GetPointer()},
                              {"mask", MakeItkImage<unsigned char>(size, {1}).GetPointer()}});
  auto root = MakeCollection({{"A", rowA.GetPointer()}, {"B", rowB.GetPointer()}});
  // Declared before the statistic and therefore destroyed after it, which keeps the address handed
  // over valid.
  const IdentityMapper identity;
  vexo::CollectionStatistic statistic = Statistic(root, 2, &identity);
  ASSERT_TRUE(statistic.Update());
  // Comes after Update, whose records receive the distances.
  statistic.ComputeRMSD();

  // The reference distances come straight from the ITK filter, run on the gold row, so the
  // expected values follow its conventions for sign and spacing instead of repeating numbers by
  // hand.
  auto danielsson = itk::SignedDanielssonDistanceMapImageFilter<itk::Image<unsigned char, 3>, itk::Image<double, 3>>::New();
  danielsson->SetUseImageSpacing(true);
  danielsson->SetInput(MakeItkImage<unsigned char>(size, gold));
  danielsson->Update();
  const auto d = [&](long x) { return danielsson->GetOutput()->GetPixel({{x, 0, 0}}); };
  const std::vector<vexo::StatisticData> records = statistic.GetStatisticData(1);
  // Row A has two boundary voxels, 1 and 3, so the squares of their distances are averaged over 2
  // before the root is taken.
  EXPECT_DOUBLE_EQ(records[0].RMSD, std::sqrt((d(1) * d(1) + d(3) * d(3)) / 2));
  // In row B only voxel 1 counts, and the root of a single square is the absolute value. Had voxel
  // 0 counted as boundary because it touches the outside, its distance would enter the mean as
  // well.
  EXPECT_DOUBLE_EQ(records[1].RMSD, std::abs(d(1)));
  // Class 0 gets no distance and keeps the marker -1.
  EXPECT_EQ(statistic.GetStatisticData(0)[0].RMSD, -1.0);
}
