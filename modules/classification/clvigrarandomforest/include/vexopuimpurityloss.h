#ifndef VEXOPUIMPURITYLOSS_H
#define VEXOPUIMPURITYLOSS_H

#include <cmath>

#include "vexoexception.h"
#include "vexoimpurityloss.h"

namespace vexo
{
  /** The impurity loss of positive-unlabelled training: after every increment or decrement each
   *  labelled class c counts kappa times its (weighted) count, and the unlabelled count (class index
   *  0) gives up that extra mass, never going below 0. Init takes a histogram without correction.
   *
   *  kappa belongs to label values (PURFData), the counts to vigra's class indices: class index c
   *  takes the kappa of the label value it stands for, so that with the labels 0 and 2 class index 1
   *  is corrected with the factor of label 2. */
  template <class TCriterion, class TLabelView, class TWeightView>
  class PUImpurityLoss : public ImpurityLoss<TCriterion, TLabelView, TWeightView>
  {
    using Base = ImpurityLoss<TCriterion, TLabelView, TWeightView>;

  public:
    using LabelView = TLabelView;
    using WeightView = TWeightView;

    PUImpurityLoss() = default;
    template <class T>
    PUImpurityLoss(const LabelView &labels, const vigra::ProblemSpec<T> &problem, AdditionalRFDataAbstract *data)
    {
      this->SetProblem(problem, data);
      this->SetLabels(labels);
    }

    /** Also maps the class indices of the problem to the kappa of their label values. Throws
     *  vexo::Exception when `data` is no PURFData or has no factor for one of the labels. */
    template <class T>
    void SetProblem(const vigra::ProblemSpec<T> &problem, AdditionalRFDataAbstract *data)
    {
      Base::SetProblem(problem, data);
      const auto *kappa = dynamic_cast<const PURFData *>(data);
      if (kappa == nullptr)
        vexoThrow() << "The positive-unlabelled split search needs the kappa factors of its training run";
      const int classes = problem.class_count_;
      m_KappaOfClass.resize(classes);
      for (int c = 0; c < classes; ++c)
      {
        const double label = static_cast<double>(problem.classes[c]);
        if (!(label >= 0) || label >= static_cast<double>(kappa->m_Kappa.size()) || label != std::floor(label))
          vexoThrow() << "The positive-unlabelled split search has no kappa factor for the label " << label;
        m_KappaOfClass[c] = kappa->m_Kappa[static_cast<std::size_t>(label)];
      }
      m_Corrected.resize(classes);
      m_Corrected.init(0.0);
      m_CorrectedTotal = 0.0;
    }

    template <class Iter>
    double Increment(Iter first, Iter last)
    {
      this->Move(first, last, 1.0);
      return this->CorrectedImpurity();
    }
    template <class Iter>
    double Decrement(Iter first, Iter last)
    {
      this->Move(first, last, -1.0);
      return this->CorrectedImpurity();
    }

    const vigra::ArrayVector<double> &CorrectedCounts() const { return m_Corrected; }
    double CorrectedTotal() const { return m_CorrectedTotal; }

  private:
    double CorrectedImpurity()
    {
      const vigra::ArrayVector<double> &counts = this->Counts();
      double positive = 0.0;
      for (std::size_t c = 1; c < counts.size(); ++c)
      {
        m_Corrected[c] = m_KappaOfClass[c] * counts[c];
        positive += m_Corrected[c];
      }
      const double unlabelled = this->Total() - positive;
      if (!m_Corrected.empty())
        m_Corrected[0] = unlabelled > 0.0 ? unlabelled : 0.0; // also 0 for NaN
      m_CorrectedTotal = (m_Corrected.empty() ? 0.0 : m_Corrected[0]) + positive;
      return TCriterion::impurity(m_Corrected, this->ClassWeights(), m_CorrectedTotal);
    }

    vigra::ArrayVector<double> m_KappaOfClass;
    vigra::ArrayVector<double> m_Corrected;
    double m_CorrectedTotal = 0.0;
  };
} // namespace vexo

#endif
