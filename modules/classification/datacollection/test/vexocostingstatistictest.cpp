/*
 * Exercises a statistic that adds up two groups of probability images in percent, labels each
 * voxel in the mask by group A's share of the total, and writes result lines for a series of
 * thresholds. Group() supplies four voxels with known sums and Costing() ties the image names to
 * their roles. UpdateCollection creates the images A, B and label, and CalculateClass then refills
 * label for one threshold. WriteStatistic runs the whole sequence itself, so its callers need no
 * update first.
 */
#include "collectiontesthelpers.h"
#include "vexocostingstatistic.h"
#include "vexoexception.h"

#include <gtest/gtest.h>
#include <quolog.h>

#include <cmath>
#include <limits>
#include <sstream>

using vexotest::MakeCollection;
using vexotest::MakeItkImage;
using vexotest::MakeToolkitImage;
using vexotest::VoxelsOf;

namespace
{
  const itk::Size<3> Size = {{4, 1, 1}};

  /** A data group: mask 1 1 1 0; group A p1, p2; group B q; gold standard GTV. */
  vexo::DataCollection::Pointer Group()
  {
    // Voxel 3 has values in p1 and q although the mask is 0 there, so a calculation that ignored
    // the mask would show up. The mask is a toolkit image and the others are ITK images, so both
    // kinds are read.
    return MakeCollection({{"mask", MakeToolkitImage<unsigned char>(Size, {1, 1, 1, 0}).GetPointer()},
                           {"p1", MakeItkImage<double>(Size, {0.2, 0, 0.3, 0.9}).GetPointer()},
                           {"p2", MakeItkImage<double>(Size, {0, 0, 0.2, 0}).GetPointer()},
                           {"q", MakeItkImage<double>(Size, {0.6, 0, 0, 0.1}).GetPointer()},
                           {"GTV", MakeItkImage<unsigned char>(Size, {1, 2, 1, 0}).GetPointer()}});
  }

  vexo::CostingStatistic Costing(vexo::DataCollection::Pointer collection)
  {
    // A, B and label name images that are not in the group yet; the first update adds them.
    vexo::CostingStatistic costing;
    costing.SetCollection(collection);
    costing.SetMaskName("mask");
    costing.SetCombinedA("A");
    costing.SetCombinedB("B");
    costing.SetCombinedLabel("label");
    costing.SetProbabilitiesA({"p1", "p2"});
    costing.SetProbabilitiesB({"q"});
    return costing;
  }

  /** The first two fields (label and threshold) of every short line. */
  std::vector<std::string> Heads(const std::string &text)
  {
    std::vector<std::string> heads;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      heads.push_back(line.substr(0, line.find(';', line.find(';') + 1)));
    return heads;
  }
} // namespace

TEST(CostingStatistic, CombinesTheGroupsInPercentAndLabelsByTheShareOfA)
{
  auto group = Group();
  vexo::CostingStatistic costing = Costing(group);
  quolog::ScopedCapture log;
  EXPECT_FALSE(costing.UpdateCollection());
  // Voxel 0: A 20, B 60 (share 25 %); voxel 1: nothing (no share); voxel 2: A 50, B 0 (100 %);
  // voxel 3 lies outside the mask.
  EXPECT_EQ(VoxelsOf<double>(group, "A"), (std::vector<double>{20, 0, 50, 0}));
  EXPECT_EQ(VoxelsOf<double>(group, "B"), (std::vector<double>{60, 0, 0, 0}));
  std::vector<std::string> texts;
  // The function name is added because data and label images log the same texts. Two messages per
  // image, in the order A, B, label, show that the label image is already created by the update.
  for (const auto &message : log.Messages())
    texts.push_back(message.function + ": " + message.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"EnsureDataImageInCollection: Creating new Element",
                                             "EnsureDataImageInCollection: New image necessary",
                                             "EnsureDataImageInCollection: Creating new Element",
                                             "EnsureDataImageInCollection: New image necessary",
                                             "EnsureLabelImageInCollection: Creating new Element",
                                             "EnsureLabelImageInCollection: New image necessary"}));

  // Label 1 means a share at or above the threshold. Voxel 0 with 25 % is still 1 at threshold 25
  // and becomes 2 at 30. Voxel 1 has no share and is 2 even at threshold 0, and voxel 3 outside
  // the mask stays 0.
  const struct
  {
    double threshold;
    std::vector<unsigned char> labels;
  } cases[] = {{0, {1, 2, 1, 0}}, {25, {1, 2, 1, 0}}, {30, {2, 2, 1, 0}}, {100, {2, 2, 1, 0}}};
  for (const auto &c : cases)
  {
    EXPECT_TRUE(costing.CalculateClass(c.threshold));
    EXPECT_EQ(VoxelsOf<unsigned char>(group, "label"), c.labels) << c.threshold;
  }

  // A second update creates nothing and writes the same values.
  const std::size_t items = group->Size();
  costing.UpdateCollection();
  // An equal size shows that A, B and label were found by name and reused.
  EXPECT_EQ(group->Size(), items);
  EXPECT_EQ(VoxelsOf<double>(group, "A"), (std::vector<double>{20, 0, 50, 0}));
}

TEST(CostingStatistic, TheSweepRunsFromZeroToAHundredInSteps)
{
  // A step of 30 ends at 90, since 120 would pass the limit. For 12.5 only the count is checked:
  // eight steps and the start give 9 lines.
  const struct
  {
    double step;
    std::vector<std::string> heads;
  } cases[] = {{25, {"L;0", "L;25", "L;50", "L;75", "L;100"}}, {30, {"L;0", "L;30", "L;60", "L;90"}}, {12.5, {}}};
  for (const auto &c : cases)
  {
    // The group sits one level down, so the statistic has to descend into it; its name appears in
    // the lines as P/GTV.
    auto root = MakeCollection({{"P", Group().GetPointer()}});
    vexo::CostingStatistic costing = Costing(root);
    std::ostringstream out, sout;
    EXPECT_TRUE(costing.WriteStatistic(out, sout, c.step, "L"));
    if (!c.heads.empty())
      EXPECT_EQ(Heads(sout.str()), c.heads) << c.step;
    else
      EXPECT_EQ(Heads(sout.str()).size(), 9u);
  }

  // At threshold 0, voxels 0 and 2 are label 1 (class 0) and voxel 1 label 2 (class 1), exactly as
  // the gold standard: Dice 1 for both classes.
  auto root = MakeCollection({{"P", Group().GetPointer()}});
  std::ostringstream out, sout;
  Costing(root).WriteStatistic(out, sout, 100, "L");
  EXPECT_EQ(sout.str().rfind("L;0;P/GTV;1;1;1;1;2;1;0;0;1;1;1;1;1;2;0;0;", 0), 0u) << sout.str();

  // Steps that add up to 100 only with rounding still reach it.
  std::ostringstream tenthOut, tenthSout;
  // 0.1 has no exact binary form, so repeated adding drifts away from 100. The sweep must still
  // give 1000 steps plus the start, with the last one printed as 100.
  Costing(MakeCollection({{"P", Group().GetPointer()}})).WriteStatistic(tenthOut, tenthSout, 0.1, "L");
  const std::vector<std::string> heads = Heads(tenthSout.str());
  ASSERT_EQ(heads.size(), 1001u);
  EXPECT_EQ(heads.back(), "L;100");
}

TEST(CostingStatistic, StepsThatNeverReachAHundredAndOutOfStepImagesAreRefused)
{
  // NaN needs a case of its own: it compares false with everything, so a test for step <= 0 alone
  // would let it through.
  for (double step : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
  {
    auto group = Group();
    std::ostringstream out, sout;
    quolog::ScopedCapture log;
    EXPECT_FALSE(Costing(group).WriteStatistic(out, sout, step, "L"));
    EXPECT_EQ(out.str() + sout.str(), "");
    // The step is checked before the update, so a refused call leaves the group untouched.
    EXPECT_FALSE(group->HasElement("A"));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text.rfind(vexo::CostingStatisticStepText, 0), 0u);
  }

  auto group = Group();
  // The new q has four voxels like the others but a 2 x 2 x 1 shape, so comparing voxel counts
  // would not notice the mismatch.
  group->SetData(MakeItkImage<double>({{2, 2, 1}}).GetPointer(), "q");
  EXPECT_THROW(Costing(group).UpdateCollection(), vexo::Exception);
  // The sizes must be compared before any result image is added, otherwise a failed update would
  // leave a half-extended group.
  EXPECT_FALSE(group->HasElement("A"));
  EXPECT_FALSE(group->HasElement("label"));
}
