#ifndef VEXOORVALGORITHMINFOSELECTION_H
#define VEXOORVALGORITHMINFOSELECTION_H

#include <vector>

#include "orvdeployment.h"
#include "veltraselection.h"

namespace vexo
{
  /** The algorithms picked in the algorithm browser: what it publishes. */
  class ORVAlgorithmInfoSelection : public veltra::ISelection
  {
  public:
    using Pointer = veltra::SmartPointer<ORVAlgorithmInfoSelection>;
    using ConstPointer = veltra::SmartPointer<const ORVAlgorithmInfoSelection>;
    using AlgorithmInfoVectorType = std::vector<orv::deployment::DLLInfo::ConstPointer>;

    ORVAlgorithmInfoSelection() = default;
    explicit ORVAlgorithmInfoSelection(const AlgorithmInfoVectorType &infos) : m_Infos(infos) {}
    ~ORVAlgorithmInfoSelection() override;

    /** The picked algorithms, in the browser's order. */
    const AlgorithmInfoVectorType &GetSelectedAlgorithmInfo() const { return m_Infos; }
    bool IsEmpty() const override { return m_Infos.empty(); }

  private:
    AlgorithmInfoVectorType m_Infos;
  };
} // namespace vexo

#endif
