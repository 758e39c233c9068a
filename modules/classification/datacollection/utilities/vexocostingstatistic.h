#ifndef VEXOCOSTINGSTATISTIC_H
#define VEXOCOSTINGSTATISTIC_H

#include <ostream>
#include <string>
#include <vector>

#include "vexodatacollection.h"

namespace vexo
{
  /** Text of the error of a threshold step that would never reach 100. */
  constexpr const char *CostingStatisticStepText = "The threshold step must be greater than 0, not ";
  /** Item name of the gold-standard images the sweep compares with. */
  constexpr const char *CostingStatisticGoldName = "GTV";

  /** Turns two groups of class-probability images of a collection into a two-class decision and
   *  evaluates it against the gold standard "GTV" over a sweep of thresholds. Inside the mask, the
   *  probabilities of each group are summed into two combined images, in percent; a voxel is labelled
   *  1 where group A's share of the combined total reaches the threshold, 2 elsewhere, 0 outside the
   *  mask. Every image involved lies beside a mask image, with its size. */
  class CostingStatistic
  {
  public:
    void SetCollection(itk::SmartPointer<DataCollection> collection) { m_Collection = collection; }
    itk::SmartPointer<DataCollection> GetCollection() const { return m_Collection; }
    void SetMaskName(std::string name) { m_MaskName = std::move(name); }
    void SetCombinedA(std::string name) { m_CombinedA = std::move(name); }
    void SetCombinedB(std::string name) { m_CombinedB = std::move(name); }
    void SetCombinedLabel(std::string name) { m_CombinedLabel = std::move(name); }
    void SetProbabilitiesA(std::vector<std::string> names) { m_ProbabilitiesA = std::move(names); }
    void SetProbabilitiesB(std::vector<std::string> names) { m_ProbabilitiesB = std::move(names); }

    /** Adds the combined images (double) and the label image (unsigned char), zero-filled, beside
     *  every mask that lacks them and fills the combined images. Returns false when done, as it
     *  always has; vexo::Exception when the images are out of step with the masks. */
    bool UpdateCollection();
    /** Writes the label image for one threshold in percent. */
    bool CalculateClass(double threshold);
    /** For thresholds 0, step, 2 step ... up to 100: labels the voxels and writes the collection
     *  statistic of the label image against "GTV" (2 classes, label 1 class 0, label 2 class 1),
     *  its table to `out` and its short lines to `sout`, each headed by `label` and the threshold.
     *  False, with an error logged, for a step that is not greater than 0. */
    bool WriteStatistic(std::ostream &out, std::ostream &sout, double step, std::string label);

  private:
    itk::SmartPointer<DataCollection> m_Collection;
    std::string m_MaskName;
    std::string m_CombinedA;
    std::string m_CombinedB;
    std::string m_CombinedLabel;
    std::vector<std::string> m_ProbabilitiesA;
    std::vector<std::string> m_ProbabilitiesB;
  };
} // namespace vexo

#endif
