#ifndef VEXOIMPURITYLOSS_H
#define VEXOIMPURITYLOSS_H

#include <cstddef>
#include <numeric>

#include <vigra/random_forest.hxx>

#include "vexoadditionalrfdata.h"

namespace vexo
{
  /** One sample of a region as the column search keeps it while it walks a sorted column: its value
   *  in the column, its index and its class index, side by side. */
  struct SortedSample
  {
    double value;
    vigra::Int32 sample;
    vigra::Int32 label;
  };

  /** The (weighted) class counts of one side of a cut and their impurity by TCriterion (vigra's Gini
   *  criterion with the problem's class weights). Samples are given as runs of sample indices (the
   *  class index of sample s is labels(s, 0)) or of SortedSample; the weight of sample s is
   *  weights(s, 0) when weights are set, else 1.
   *  The label and weight arrays are only viewed and must outlive the loss. */
  template <class TCriterion, class TLabelView, class TWeightView>
  class ImpurityLoss
  {
  public:
    using Criterion = TCriterion;
    using LabelView = TLabelView;
    using WeightView = TWeightView;

    ImpurityLoss() = default;
    template <class T>
    ImpurityLoss(const LabelView &labels, const vigra::ProblemSpec<T> &problem, AdditionalRFDataAbstract * = nullptr)
    {
      this->SetProblem(problem, nullptr);
      this->SetLabels(labels);
    }

    /** Takes the class count and class weights of the problem; the counts become 0. */
    template <class T>
    void SetProblem(const vigra::ProblemSpec<T> &problem, AdditionalRFDataAbstract *)
    {
      m_Counts.resize(problem.class_count_);
      m_ClassWeights = problem.class_weights_;
      this->Reset();
    }
    template <class TView>
    void SetLabels(const TView &labels)
    {
      m_Labels = labels.data();
      m_LabelStride = labels.stride(0);
    }
    /** Weighs every sample by column 0 of `weights` from now on. */
    void SetWeights(const WeightView &weights) { this->SetWeights(weights.data(), weights.stride(0)); }
    /** The same with the weight of sample s at weights[s * stride]. */
    void SetWeights(const double *weights, std::ptrdiff_t stride)
    {
      m_UsePointWeights = true;
      m_Weights = weights;
      m_WeightStride = stride;
    }
    void ClearWeights() { m_UsePointWeights = false; }

    void Reset()
    {
      m_Counts.init(0.0);
      m_Total = 0.0;
    }

    /** Takes `histogram` as the counts and returns their impurity. */
    double Init(const vigra::ArrayVector<double> &histogram)
    {
      std::copy(histogram.begin(), histogram.end(), m_Counts.begin());
      m_Total = std::accumulate(m_Counts.begin(), m_Counts.end(), 0.0);
      return Criterion::impurity(m_Counts, m_ClassWeights, m_Total);
    }
    /** Adds the samples of [first, last) and returns the impurity afterwards. */
    template <class Iter>
    double Increment(Iter first, Iter last)
    {
      this->Move(first, last, 1.0);
      return Criterion::impurity(m_Counts, m_ClassWeights, m_Total);
    }
    /** Removes the samples of [first, last) and returns the impurity afterwards. */
    template <class Iter>
    double Decrement(Iter first, Iter last)
    {
      this->Move(first, last, -1.0);
      return Criterion::impurity(m_Counts, m_ClassWeights, m_Total);
    }

    const vigra::ArrayVector<double> &Counts() const { return m_Counts; }
    double Total() const { return m_Total; }

  protected:
    template <class Iter>
    void Move(Iter first, Iter last, double sign)
    {
      for (; first != last; ++first)
      {
        const std::ptrdiff_t sample = SampleOf(*first);
        const double weight = m_UsePointWeights ? m_Weights[sample * m_WeightStride] : 1.0;
        m_Counts[this->LabelOf(*first)] += sign * weight;
        m_Total += sign * weight;
      }
    }

    const vigra::ArrayVector<double> &ClassWeights() const { return m_ClassWeights; }

  private:
    static std::ptrdiff_t SampleOf(vigra::Int32 sample) { return sample; }
    static std::ptrdiff_t SampleOf(const SortedSample &sample) { return sample.sample; }
    vigra::Int32 LabelOf(vigra::Int32 sample) const { return m_Labels[sample * m_LabelStride]; }
    static vigra::Int32 LabelOf(const SortedSample &sample) { return sample.label; }

    bool m_UsePointWeights = false;
    const double *m_Weights = nullptr;
    std::ptrdiff_t m_WeightStride = 0;
    const int *m_Labels = nullptr;
    std::ptrdiff_t m_LabelStride = 0;
    vigra::ArrayVector<double> m_Counts;
    vigra::ArrayVector<double> m_ClassWeights;
    double m_Total = 0.0;
  };
} // namespace vexo

#endif
