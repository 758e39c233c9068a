/*
 * Sweeps a percentage threshold over two groups of probability images and reports how well each
 * resulting labelling matches the gold standard. The group sums are computed once into two
 * combined images, which stay the same during the sweep. Each threshold then overwrites the one
 * label image from them, and a new statistic compares that image with the gold standard. The
 * combined images must therefore be filled before the first labelling, and after the sweep the
 * label image holds the result of the last threshold.
 */
#include "vexocostingstatistic.h"

#include <cmath>
#include <sstream>

#include "quolog.h"
#include "vexocollectionstatistic.h"
#include "vexocollectionvoxeliterator.h"
#include "vexocollectionwalkcheck.h"

namespace vexo
{
  namespace
  {
    // With an announce text given, a line is logged at each collection that holds the mask, even
    // if no image has to be created there.
    const EnsureImageLog DataImageLog{"EnsureDataImageInCollection", "New image necessary", "Creating new Element"};
    const EnsureImageLog LabelImageLog{"EnsureLabelImageInCollection", "New image necessary", "Creating new Element"};

    using ProbabilityWalks = std::vector<CollectionVoxelIterator<double, 3>>;

    ProbabilityWalks WalksOf(const DataCollection::Pointer &collection, const std::vector<std::string> &names)
    {
      ProbabilityWalks walks;
      for (const std::string &name : names)
        walks.emplace_back(collection, name);
      return walks;
    }

    // Adds up the current voxel of each walk without moving it. An empty group gives 0, and a name
    // listed twice counts twice.
    double Sum(const ProbabilityWalks &walks)
    {
      double sum = 0;
      for (const auto &walk : walks)
        sum += walk.Get();
      return sum;
    }
  } // namespace

  bool CostingStatistic::UpdateCollection()
  {
    DataCollection *collection = m_Collection.GetPointer();
    // Runs before anything is added, so a mismatch throws while the tree still has no new images.
    // The three output items may be missing because the next calls create them.
    CollectionWalkCheck::Leading<unsigned char>(collection, m_MaskName)
      .With<double>(m_ProbabilitiesA)
      .With<double>(m_ProbabilitiesB)
      .With<double>(m_CombinedA, true)
      .With<double>(m_CombinedB, true)
      .With<unsigned char>(m_CombinedLabel, true)
      .Run();
    EnsureImageBesideOrigin<double>(collection, m_CombinedA, m_MaskName, DataImageLog);
    EnsureImageBesideOrigin<double>(collection, m_CombinedB, m_MaskName, DataImageLog);
    EnsureImageBesideOrigin<unsigned char>(collection, m_CombinedLabel, m_MaskName, LabelImageLog);

    // The walks are built after the images are added, since a walk places itself on its first
    // image when constructed.
    ProbabilityWalks groupA = WalksOf(m_Collection, m_ProbabilitiesA);
    ProbabilityWalks groupB = WalksOf(m_Collection, m_ProbabilitiesB);
    CollectionVoxelIterator<double, 3> combinedA(m_Collection, m_CombinedA);
    CollectionVoxelIterator<double, 3> combinedB(m_Collection, m_CombinedB);
    for (CollectionVoxelIterator<unsigned char, 3> mask(m_Collection, m_MaskName); !mask.IsAtEnd(); ++mask)
    {
      const bool inside = mask.Get() != 0;
      // Group values 0.2 and 0.3 are stored as 50. Voxels outside the mask are set to 0, which
      // clears values from an earlier run.
      combinedA.Set(inside ? 100 * Sum(groupA) : 0);
      combinedB.Set(inside ? 100 * Sum(groupB) : 0);
      ++combinedA;
      ++combinedB;
      for (auto &walk : groupA)
        ++walk;
      for (auto &walk : groupB)
        ++walk;
    }
    return false;
  }

  bool CostingStatistic::CalculateClass(double threshold)
  {
    // No item may be missing here, so the combined and label images must already exist, as they do
    // after UpdateCollection.
    CollectionWalkCheck::Leading<unsigned char>(m_Collection.GetPointer(), m_MaskName)
      .With<unsigned char>(m_CombinedLabel)
      .With<double>(m_CombinedA)
      .With<double>(m_CombinedB)
      .Run();
    CollectionVoxelIterator<unsigned char, 3> label(m_Collection, m_CombinedLabel);
    CollectionVoxelIterator<double, 3> combinedA(m_Collection, m_CombinedA);
    CollectionVoxelIterator<double, 3> combinedB(m_Collection, m_CombinedB);
    for (CollectionVoxelIterator<unsigned char, 3> mask(m_Collection, m_MaskName); !mask.IsAtEnd(); ++mask, ++label, ++combinedA, ++combinedB)
    {
      if (mask.Get() == 0)
      {
        // The continue still runs the loop's increments, so the four walks stay on the same voxel.
        label.Set(0);
        continue;
      }
      // Group A's share of both groups, in percent; a voxel of no probability at all is class 2.
      const double a = combinedA.Get();
      const double b = combinedB.Get();
      // With a = 30 and b = 50 the share is 37.5: label 1 at threshold 37.5, label 2 at 40. When
      // both are 0 the division gives NaN, and the test on a + b picks label 2 even at threshold
      // 0.
      const double share = 100 * a / (b + a);
      label.Set(a + b != 0 && share >= threshold ? 1 : 2);
    }
    return true;
  }

  bool CostingStatistic::WriteStatistic(std::ostream &out, std::ostream &sout, double step, std::string label)
  {
    // Written as a negation so that NaN is rejected too.
    if (!(step > 0))
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "vexo::CostingStatistic::WriteStatistic") << CostingStatisticStepText << step;
      return false;
    }
    this->UpdateCollection();
    const BinaryValueminusOneToIndexMapper mapper;
    // Thresholds are multiples of the step, so that rounding does not drop 100 at the end.
    for (unsigned long i = 0; static_cast<double>(i) * step <= 100 + 1e-9; ++i)
    {
      // A step of 25 gives 0, 25, 50, 75 and 100; a step of 30 ends at 90, because 120 is past the
      // limit.
      const double threshold = static_cast<double>(i) * step;
      this->CalculateClass(threshold);
      std::ostringstream text;
      text << label << ";" << threshold;

      // Update adds to the records it finds, so each threshold needs a new statistic; a shared one
      // would mix the counts of all thresholds so far.
      CollectionStatistic statistic;
      statistic.SetCollection(m_Collection);
      statistic.SetClassCount(2);
      statistic.SetGoldName(CostingStatisticGoldName);
      statistic.SetTestName(m_CombinedLabel);
      statistic.SetMaskName(m_MaskName);
      // The statistic only borrows the mapper, which is declared outside the loop and so outlives
      // each statistic.
      statistic.SetGroundTruthValueToIndexMapper(&mapper);
      statistic.SetTestValueToIndexMapper(&mapper);
      statistic.Update();
      statistic.Print(out, sout, false, text.str());
    }
    return true;
  }
} // namespace vexo
