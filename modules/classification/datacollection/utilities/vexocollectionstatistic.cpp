/*
 * Compares a test labelling with a gold labelling, voxel by voxel inside a mask, for each image of
 * a collection tree. Update walks the three images in step and raises counters per image and per
 * class. Print turns these counters into ratios and writes them as a table to one stream and as
 * semicolon-separated fields to the other. ComputeRMSD adds a surface distance to the same class
 * records, so it needs the records that Update creates.
 */
#include "vexocollectionstatistic.h"

#include <itkConstNeighborhoodIterator.h>
#include <itkConstantBoundaryCondition.h>
#include <itkSignedDanielssonDistanceMapImageFilter.h>

#include <cmath>
#include <iomanip>
#include <limits>

#include "quolog.h"
#include "vexocollectionvoxeliterator.h"
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // A column is 13 wide, the 11 characters of a value with a space on each side. The last one
    // has 14 because WriteTableRow puts two spaces before the closing bar.
    const char *const Dashes = "|--------|-------------|-------------|-------------|-------------|-------------|-------------|-------------|--------------|";
    const char *const Columns = "| Class  |    DICE     |   Jaccard   | Sensitivity | Specificity |     TP      |     TN      |     FP      |      FN      |";
    const char *const Rule = "========================================================";
    // Eleven characters, as wide as a printed value, so the bars stay aligned.
    const char *const NoValue = "     x     ";
    // The order must match WriteShortFields, measures before counts; Print appends the class
    // number to each name.
    const char *const ClassFields[] = {"DICE-Class-", "Jaccard-Class-", "Sensitivity-Class-", "Specificity-Class-",
                                       "TP-Class-",   "TN-Class-",      "FP-Class-",          "FN-Class-"};
    // Eight names for the means, eight for the weighted means, and three for the sensitivity, TP
    // and FP of the whole image, in the order in which Print writes them.
    const char *const ImageFields[] = {"DICE-MEAN",  "Jaccard-MEAN",  "Sensitivity-MEAN",  "Specificity-MEAN",  "TP-MEAN",
                                       "TN-MEAN",    "FP-MEAN",       "FN-MEAN",           "DICE-WMEAN",        "Jaccard-WMEAN",
                                       "Sensitivity-WMEAN", "Specificity-WMEAN", "TP-WMEAN", "TN-WMEAN",        "FP-WMEAN",
                                       "FN-WMEAN",   "COMPLETE-TRUE/FALSE", "COMPLETE-TRUES", "COMPLETE_FALSE"};
    using LabelPixel = unsigned char;
    using LabelImageType = itk::Image<LabelPixel, 3>;

    /** A ratio of counts; undefined or not positive is stored as 0. */
    double Measure(std::uint64_t numerator, std::uint64_t denominator)
    {
      // With both counts at 0 the division gives NaN, and NaN > 0 is false, so the result is 0.
      const double ratio = static_cast<double>(numerator) / static_cast<double>(denominator);
      return ratio > 0 ? ratio : 0.0;
    }

    // With TP 6, FN 2, FP 4 and TN 8, DICE is 12/18 = 0.667, Jaccard 6/12 = 0.5, sensitivity 6/8 =
    // 0.75 and specificity 8/12 = 0.667.
    void ComputeMeasures(StatisticData &record)
    {
      record.DICE = Measure(2 * record.TP, record.FN + 2 * record.TP + record.FP);
      record.Jaccard = Measure(record.TP, record.FN + record.TP + record.FP);
      record.Sensitivity = Measure(record.TP, record.TP + record.FN);
      record.Specificity = Measure(record.TN, record.TN + record.FP);
    }

    /** The four measures and four counts of a row, in table order. */
    struct Row
    {
      double measures[4] = {0, 0, 0, 0};
      std::uint64_t counts[4] = {0, 0, 0, 0};
    };

    Row RowOf(const StatisticData &record)
    {
      return {{record.DICE, record.Jaccard, record.Sensitivity, record.Specificity}, {record.TP, record.TN, record.FP, record.FN}};
    }

    void WriteTableRow(std::ostream &out, const Row &row)
    {
      for (double value : row.measures)
        out << std::setw(11) << value << " | ";
      for (int i = 0; i < 4; ++i)
        out << std::setw(11) << row.counts[i] << (i < 3 ? " | " : "  |");
      out << std::endl;
    }

    void WriteShortFields(std::ostream &sout, const Row &row)
    {
      for (double value : row.measures)
        sout << value << ";";
      for (std::uint64_t count : row.counts)
        sout << count << ";";
    }

    // Throws with the given text when the mapper is not set, whereas Update logs the same
    // condition and returns false.
    const ValueToIndexMapper &Checked(const ValueToIndexMapper *mapper, const char *text)
    {
      if (mapper == nullptr)
        vexoThrow() << text;
      return *mapper;
    }
  } // namespace

  CollectionStatistic::CollectionStatistic() = default;
  CollectionStatistic::~CollectionStatistic() = default;
  CollectionStatistic::CollectionStatistic(const CollectionStatistic &) = default;
  CollectionStatistic &CollectionStatistic::operator=(const CollectionStatistic &) = default;

  bool CollectionStatistic::Update()
  {
    const char *function = "vexo::CollectionStatistic::Update";
    // Only the first unmet condition is reported, and no counter has been touched by then.
    const char *refusal = m_GroundTruthValueToIndexMapper == nullptr ? CollectionStatisticGroundTruthMapperText
                          : m_TestValueToIndexMapper == nullptr     ? CollectionStatisticTestMapperText
                          : m_ClassCount == 0                       ? CollectionStatisticClassCountText
                                                                    : nullptr;
    if (refusal != nullptr)
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, function) << refusal;
      return false;
    }
    // The loop below tests only the gold iterator for the end, so the test and mask images must
    // match it image by image and voxel by voxel. The check comes before any counter changes.
    CollectionWalkCheck::Leading<LabelPixel>(m_Collection.GetPointer(), m_GoldName).With<LabelPixel>(m_TestName).With<LabelPixel>(m_MaskName).Run();

    const ValueToIndexMapper &goldClass = *m_GroundTruthValueToIndexMapper;
    const ValueToIndexMapper &testClass = *m_TestValueToIndexMapper;
    CollectionVoxelIterator<LabelPixel, 3> gold(m_Collection, m_GoldName);
    CollectionVoxelIterator<LabelPixel, 3> test(m_Collection, m_TestName);
    CollectionVoxelIterator<LabelPixel, 3> mask(m_Collection, m_MaskName);
    std::uint64_t evaluated = 0;
    for (; !gold.IsAtEnd(); ++gold, ++test, ++mask)
    {
      const std::size_t image = gold.GetImageIndex();
      // The three vectors grow together, so one index serves them all. This happens before the
      // mask test, so an image with an empty mask still gets its records and its place in the
      // output.
      if (image >= m_ImageStatistic.size())
      {
        quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "New Image: " << gold.GetImageName();
        m_ImageNames.push_back(gold.GetImageName());
        m_ImageStatistic.emplace_back();
        m_ImageClassStatistic.emplace_back(m_ClassCount);
      }
      if (mask.Get() == 0)
        continue;
      ++evaluated;
      // Labels are compared by class index, so different label values that map to the same class
      // count as equal.
      const unsigned char g = goldClass(gold.Get());
      const unsigned char t = testClass(test.Get());
      StatisticData &complete = m_ImageStatistic[image];
      std::vector<StatisticData> &classes = m_ImageClassStatistic[image];
      // For the image as a whole, a disagreement is counted twice: as a miss of the gold class and
      // as a false hit of the test class.
      if (g == t)
        ++complete.TP;
      else
      {
        ++complete.FN;
        ++complete.FP;
      }
      // Each voxel adds one count to each class. With three classes, g = 1 and t = 2, class 0 gets
      // a TN, class 1 an FN and class 2 an FP. A class index at or above the class count matches
      // no k and shows only in the totals of the image.
      for (std::size_t k = 0; k < classes.size(); ++k)
      {
        if (k == g)
          ++(g == t ? classes[k].TP : classes[k].FN);
        else if (k == t)
          ++classes[k].FP;
        else
          ++classes[k].TN;
      }
    }
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "Evaluated " << evaluated << " points";
    return true;
  }

  // The ratios are computed here and stored in the records, so GetStatisticData delivers them only
  // after a Print that follows Update.
  void CollectionStatistic::Print(std::ostream &out, std::ostream &sout, bool withHeader, std::string label)
  {
    if (withHeader)
    {
      sout << "Label;ImageName;";
      // The header uses the present class count, the rows the one in force when Update created the
      // records; the columns line up only if it has not changed in between.
      for (std::size_t i = 0; i < m_ClassCount; ++i)
      {
        for (const char *field : ClassFields)
          sout << field << i << ";";
      }
      for (const char *field : ImageFields)
        sout << field << ";";
      sout << std::endl;
    }
    // This stays set on the caller's stream after the return.
    out.precision(5);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, "vexo::CollectionStatistic::Print")
      << "m_ImageClassStatistic.size(): " << m_ImageClassStatistic.size();

    for (std::size_t i = 0; i < m_ImageClassStatistic.size(); ++i)
    {
      const std::string &name = m_ImageNames[i];
      std::vector<StatisticData> &classes = m_ImageClassStatistic[i];
      sout << label << ";" << name << ";";
      out << Rule << " Image " << std::setw(3) << i << " " << Rule << std::endl;
      out << " Image ID : " << name << std::endl;
      out << Dashes << std::endl << Columns << std::endl << Dashes << std::endl;

      Row sums, weightedSums;
      std::uint64_t weights = 0;
      for (std::size_t k = 0; k < classes.size(); ++k)
      {
        StatisticData &record = classes[k];
        ComputeMeasures(record);
        const Row row = RowOf(record);
        // TP + FN is the number of evaluated voxels whose gold class is k. With weights 90 and 10
        // and DICE 0.9 and 0.5, the plain mean is 0.7 and the weighted one (81 + 5) / 100 = 0.86.
        const std::uint64_t weight = record.TP + record.FN;
        weights += weight;
        for (int m = 0; m < 4; ++m)
        {
          sums.measures[m] += row.measures[m];
          sums.counts[m] += row.counts[m];
          weightedSums.measures[m] += static_cast<double>(weight) * row.measures[m];
        }
        out << "|" << std::setw(7) << k << " | ";
        WriteTableRow(out, row);
        WriteShortFields(sout, row);
      }

      // The count means divide the plain count sums: by the class count, and by the total weight.
      const std::uint64_t n = classes.size();
      Row means, weightedMeans;
      for (int m = 0; m < 4; ++m)
      {
        means.measures[m] = sums.measures[m] / static_cast<double>(n);
        // Integer division drops the remainder: a TP sum of 7 over 2 classes is shown as 3.
        means.counts[m] = n > 0 ? sums.counts[m] / n : 0;
        // The weights add up to 0 when no evaluated voxel has a gold class of the table. The
        // weighted measures are then printed as NaN and the weighted counts as 0.
        weightedMeans.measures[m] = weights > 0 ? weightedSums.measures[m] / static_cast<double>(weights) : std::numeric_limits<double>::quiet_NaN();
        weightedMeans.counts[m] = weights > 0 ? sums.counts[m] / weights : 0;
      }
      out << Dashes << std::endl;
      out << "| Mean " << "  | ";
      WriteTableRow(out, means);
      WriteShortFields(sout, means);
      out << "| W-Mean" << " | ";
      WriteTableRow(out, weightedMeans);
      WriteShortFields(sout, weightedMeans);

      StatisticData &complete = m_ImageStatistic[i];
      // Each evaluated voxel raises either TP or FN of the image, so this is the share of voxels
      // on which both labellings agree: 90 of 100 gives 0.9.
      complete.Sensitivity = Measure(complete.TP, complete.FN + complete.TP);
      complete.Specificity = Measure(complete.TN, complete.TN + complete.FP);
      out << "| Compl." << " | " << NoValue << " | " << NoValue << " | " << std::setw(11) << complete.Sensitivity << " | " << NoValue
          << " | " << std::setw(11) << complete.TP << " | " << std::setw(11) << complete.TN << " | " << std::setw(11) << complete.FP
          << " | " << std::setw(11) << complete.FN << "  |" << std::endl;
      out << Dashes << std::endl;
      // Ends the line begun with the label and the image name; one image makes one line.
      sout << complete.Sensitivity << ";" << complete.TP << ";" << complete.FP << std::endl;
      out << std::endl;
    }
  }

  // Root mean square distance between the boundary voxels of the test region and the gold object,
  // kept in the record of class 1. The access by at() throws std::out_of_range if an image has no
  // records yet or if there is no class 1.
  void CollectionStatistic::ComputeRMSD()
  {
    const ValueToIndexMapper &testClass = Checked(m_TestValueToIndexMapper, CollectionStatisticTestMapperText);
    Checked(m_GroundTruthValueToIndexMapper, CollectionStatisticGroundTruthMapperText);
    CollectionWalkCheck::Leading<LabelPixel>(m_Collection.GetPointer(), m_TestName).With<LabelPixel>(m_GoldName).With<LabelPixel>(m_MaskName).Run();

    using DistanceImageType = itk::Image<double, 3>;
    using NeighbourhoodType = itk::ConstNeighborhoodIterator<LabelImageType, itk::ConstantBoundaryCondition<LabelImageType>>;
    // Stands for a neighbour beyond the image edge. The test image must not use it as a label,
    // because such a voxel would be read as lying outside.
    constexpr LabelPixel Outside = 17;
    itk::ConstantBoundaryCondition<LabelImageType> boundary;
    boundary.SetConstant(Outside);
    NeighbourhoodType::RadiusType radius;
    radius.Fill(1);
    // The six face neighbours of the centre.
    std::vector<NeighbourhoodType::OffsetType> faces;
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
      for (int step : {-1, 1})
      {
        NeighbourhoodType::OffsetType offset{{0, 0, 0}};
        offset[axis] = step;
        faces.push_back(offset);
      }
    }

    CollectionVoxelIterator<LabelPixel, 3> gold(m_Collection, m_GoldName);
    CollectionVoxelIterator<LabelPixel, 3> test(m_Collection, m_TestName);
    CollectionVoxelIterator<LabelPixel, 3> mask(m_Collection, m_MaskName);
    // No image has this index, so the first voxel already triggers the setup for its image.
    std::size_t image = std::numeric_limits<std::size_t>::max();
    std::vector<StatisticData> *classes = nullptr;
    double sum = 0;
    std::uint64_t count = 0;
    DistanceImageType::Pointer distance;
    NeighbourhoodType neighbours;
    for (; !test.IsAtEnd(); ++gold, ++test, ++mask)
    {
      if (test.GetImageIndex() != image)
      {
        image = test.GetImageIndex();
        classes = &m_ImageClassStatistic.at(image);
        sum = 0;
        count = 0;
        auto danielsson = itk::SignedDanielssonDistanceMapImageFilter<LabelImageType, DistanceImageType>::New();
        // Distances are measured in the units of the spacing, not in voxels, which matters when
        // slices are thicker than pixels are wide.
        danielsson->SetUseImageSpacing(true);
        // The filter gets the gold labels unmapped and takes every non-zero value as object.
        danielsson->SetInput(gold.GetImage());
        danielsson->Update();
        // The smart pointer keeps the map alive after the filter goes out of scope at the end of
        // this block.
        distance = danielsson->GetOutput();
        neighbours = NeighbourhoodType(radius, test.GetImage(), test.GetImage()->GetLargestPossibleRegion());
        // A newly built iterator starts with its default condition, so the override is repeated
        // for each image. The iterator keeps only the address, so boundary has to outlive it.
        neighbours.OverrideBoundaryCondition(&boundary);
      }
      if (mask.Get() == 0 || testClass(test.Get()) == 0)
        continue;
      neighbours.SetLocation(test.GetIndex());
      bool atBoundary = false;
      for (const auto &offset : faces)
      {
        const LabelPixel value = neighbours.GetPixel(offset);
        // One face neighbour of a class other than 1 is enough. Neighbours beyond the image edge
        // do not count, so a region cut off by the edge has no boundary there. The mask is not
        // asked for neighbours.
        atBoundary = atBoundary || (value != Outside && testClass(value) != 1);
      }
      if (!atBoundary)
        continue;
      // The map has opposite signs inside and outside the object; squaring removes them. Distances
      // -1, 2 and 2 give sqrt(9 / 3) = 1.732.
      const double d = distance->GetPixel(test.GetIndex());
      sum += d * d;
      ++count;
      // Rewritten at each boundary voxel, so the last one leaves the final value; an image without
      // boundary voxels keeps what the record held before.
      classes->at(1).RMSD = std::sqrt(sum / static_cast<double>(count));
    }
  }

  // Returns copies, one per image in walk order, so later updates do not reach them. Without any
  // image the list is empty for whatever class is asked.
  std::vector<StatisticData> CollectionStatistic::GetStatisticData(unsigned char cls) const
  {
    std::vector<StatisticData> records;
    for (std::size_t i = 0; i < m_ImageClassStatistic.size(); ++i)
    {
      if (cls >= m_ImageClassStatistic[i].size())
        vexoThrow() << CollectionStatisticNoClassText << static_cast<unsigned int>(cls) << " for image " << m_ImageNames[i];
      records.push_back(m_ImageClassStatistic[i][cls]);
    }
    return records;
  }
} // namespace vexo
