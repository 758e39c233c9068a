#ifndef VEXOCOLLECTIONSTATISTIC_H
#define VEXOCOLLECTIONSTATISTIC_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "vexodatacollection.h"

namespace vexo
{
  /** Texts of the statistic's errors. */
  constexpr const char *CollectionStatisticGroundTruthMapperText = "m_GroundTruthValueToIndexMapper is nullptr";
  constexpr const char *CollectionStatisticTestMapperText = "m_TestValueToIndexMapper is nullptr";
  constexpr const char *CollectionStatisticClassCountText = "The class count is 0: there is no class to count";
  constexpr const char *CollectionStatisticNoClassText = "No class record ";

  /** Maps a label value to a class index; an index not below the class count means no class. */
  class ValueToIndexMapper
  {
  public:
    virtual ~ValueToIndexMapper() = default;
    virtual unsigned char operator()(unsigned char value) const = 0;
  };

  /** Label 1 is class 0, label 2 class 1, and so on; label 0 becomes 255, no class. */
  class BinaryValueminusOneToIndexMapper : public ValueToIndexMapper
  {
  public:
    unsigned char operator()(unsigned char value) const override { return static_cast<unsigned char>(value - 1); }
  };

  /** Counts and measures of one class (or of all classes) in one image. */
  struct StatisticData
  {
    std::uint64_t TP = 0;
    std::uint64_t FP = 0;
    std::uint64_t TN = 0;
    std::uint64_t FN = 0;
    double DICE = 0;
    double Jaccard = 0;
    double Sensitivity = 0;
    double Specificity = 0;
    /** Root mean square of the gold standard's signed distance at the tested boundary; -1 until
     *  computed. */
    double RMSD = -1.0;
  };

  /** Compares a tested label image with a gold-standard label image inside a mask, image by image
   *  over a collection tree: true and false positives and negatives per class and over all classes,
   *  Dice, Jaccard, sensitivity and specificity, their plain and weighted means, written as a table
   *  per image and as one semicolon-separated line per image. The mappers are borrowed: the caller
   *  keeps them alive. Counting converts toolkit images under the three names in the collection. */
  class CollectionStatistic
  {
  public:
    CollectionStatistic();
    ~CollectionStatistic();
    CollectionStatistic(const CollectionStatistic &);
    CollectionStatistic &operator=(const CollectionStatistic &);

    void SetCollection(itk::SmartPointer<DataCollection> collection) { m_Collection = collection; }
    itk::SmartPointer<DataCollection> GetCollection() const { return m_Collection; }
    void SetClassCount(std::size_t count) { m_ClassCount = count; }
    std::size_t GetClassCount() const { return m_ClassCount; }
    void SetGoldName(std::string name) { m_GoldName = std::move(name); }
    std::string GetGoldName() const { return m_GoldName; }
    void SetTestName(std::string name) { m_TestName = std::move(name); }
    std::string GetTestName() const { return m_TestName; }
    void SetMaskName(std::string name) { m_MaskName = std::move(name); }
    void SetGroundTruthValueToIndexMapper(const ValueToIndexMapper *mapper) { m_GroundTruthValueToIndexMapper = mapper; }
    const ValueToIndexMapper *GetGroundTruthValueToIndexMapper() const { return m_GroundTruthValueToIndexMapper; }
    void SetTestValueToIndexMapper(const ValueToIndexMapper *mapper) { m_TestValueToIndexMapper = mapper; }
    const ValueToIndexMapper *GetTestValueToIndexMapper() const { return m_TestValueToIndexMapper; }

    /** Adds the counts of every in-mask voxel to the records of its image; images not seen before are
     *  recorded in the order of the gold standard's walk. False, with an error logged and nothing
     *  counted, without both mappers or with class count 0. Throws vexo::Exception when the test or
     *  mask images do not lie beside the gold-standard images with their size. */
    bool Update();
    /** Computes the measures of every record, then writes the table of every image to `out`
     *  (precision 5) and its short line to `sout`, after the short header when asked. */
    void Print(std::ostream &out, std::ostream &sout, bool withHeader, std::string label);
    /** Stores in class record 1 of every image the root mean square of the gold standard's signed
     *  distance over the boundary voxels of the tested region. Needs the records of Update and both
     *  mappers (vexo::Exception without them). */
    void ComputeRMSD();
    /** Copies of the records of class `cls`, image by image; vexo::Exception when an image has no
     *  such record. */
    std::vector<StatisticData> GetStatisticData(unsigned char cls) const;

  private:
    std::size_t m_ClassCount = 0;
    std::string m_GoldName;
    std::string m_TestName;
    std::string m_MaskName;
    itk::SmartPointer<DataCollection> m_Collection;
    std::vector<std::vector<StatisticData>> m_ImageClassStatistic;
    std::vector<std::string> m_ImageNames;
    std::vector<StatisticData> m_ImageStatistic;
    const ValueToIndexMapper *m_GroundTruthValueToIndexMapper = nullptr;
    const ValueToIndexMapper *m_TestValueToIndexMapper = nullptr;
  };
} // namespace vexo

#endif
