#ifndef VEXOLINEARSPLITTING_H
#define VEXOLINEARSPLITTING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include <vigra/random_forest.hxx>

#include "vexoadditionalrfdata.h"
#include "vexoimpurityloss.h"

namespace vexo
{
  /** Finds the best threshold of one feature column for a region of samples: the cut between two
   *  neighbouring distinct values (after sorting by the column) whose two sides have the lowest sum
   *  of impurities by TLoss, or, with random split on, one cut at a random position. The samples are
   *  sorted in a buffer of the functor's own; the region's index order is left as it is. A cut counts
   *  only when that sum is strictly below the region's impurity; on equal sums the lowest cut wins.
   *
   *  Results of the last call: m_BestImpurity (the region's impurity when no cut counts),
   *  m_BestThreshold, m_BestIndex (number of samples left of the cut, 0 when none counts) and
   *  m_BestCounts, the left and right class counts of the best cut. */
  template <class TLoss>
  class LinearSplitting
  {
  public:
    using LossType = TLoss;
    using LabelView = typename TLoss::LabelView;
    using WeightView = typename TLoss::WeightView;

    /** Hands the problem (class count and class weights) to the losses; called for every new
     *  problem. */
    template <class T>
    void set_external_parameters(const vigra::ProblemSpec<T> &problem)
    {
      m_BestCounts[0].resize(problem.class_count_);
      m_BestCounts[1].resize(problem.class_count_);
      m_Left.SetProblem(problem, m_AdditionalData);
      m_Right.SetProblem(problem, m_AdditionalData);
    }

    void UsePointWeights(bool value) { m_UsePointWeights = value; }
    bool IsUsingPointWeights() const { return m_UsePointWeights; }
    void UseRandomSplit(bool value) { m_UseRandomSplit = value; }
    bool IsUsingRandomSplit() const { return m_UseRandomSplit; }
    /** The weights of all samples, sample s at (s, 0); used while the weight flag is on. */
    void SetWeights(const WeightView &weights)
    {
      m_Weights = weights.data();
      m_WeightStride = weights.stride(0);
    }
    /** Extra data for the losses (not owned); takes effect with the next problem. */
    void SetAdditionalData(AdditionalRFDataAbstract *data) { m_AdditionalData = data; }
    AdditionalRFDataAbstract *GetAdditionalData() const { return m_AdditionalData; }

    /** The impurity of a region's class counts, without any correction of the loss. */
    double RegionImpurity(const vigra::ArrayVector<double> &counts) { return m_Right.Init(counts); }

    /** Searches `column` (a view with column(s, 0) the value of sample s) over the samples
     *  [begin, end), whose class counts are `regionCounts`. `randint(k)` draws uniformly from
     *  0 .. k - 1 (the tree's generator). */
    template <class Column, class Labels, class Iter, class Random>
    void operator()(const Column &column, const Labels &labels, Iter begin, Iter end, const vigra::ArrayVector<double> &regionCounts,
                    Random &randint)
    {
      const std::ptrdiff_t n = end - begin;
      this->SortByColumn(column, labels, begin, n);
      this->PrepareLosses(labels);

      m_BestImpurity = m_Right.Init(regionCounts);
      m_BestThreshold = 0.0;
      m_BestIndex = 0;
      m_Left.Reset();

      if (m_UseRandomSplit)
      {
        // One cut after the randomly drawn sample k; none when no sample follows it or it would
        // separate equal values.
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(randint(static_cast<vigra::UInt32>(n + 1)));
        if (k + 1 < n && m_Sorted[k].value != m_Sorted[k + 1].value)
          this->TryCut(0, k);
        return;
      }
      std::ptrdiff_t moved = 0;
      for (std::ptrdiff_t p = 0; p + 1 < n; ++p)
      {
        if (m_Sorted[p].value == m_Sorted[p + 1].value)
          continue;
        this->TryCut(moved, p);
        moved = p + 1;
      }
    }

    double m_BestImpurity = 0.0;
    double m_BestThreshold = 0.0;
    std::ptrdiff_t m_BestIndex = 0;
    vigra::ArrayVector<double> m_BestCounts[2];

  private:
    /** Regions at least this large are sorted by radix, smaller ones by comparison. */
    static constexpr std::ptrdiff_t RadixSortSize = 2048;

    /** Gathers the region's values, indices and classes into this functor's own buffer and sorts it
     *  by value, so that sorting and walking read contiguous memory instead of the column and the
     *  labels through the sample indices. */
    template <class Column, class Labels, class Iter>
    void SortByColumn(const Column &column, const Labels &labels, Iter begin, std::ptrdiff_t n)
    {
      m_Sorted.resize(static_cast<std::size_t>(n));
      const auto *values = column.data();
      const std::ptrdiff_t stride = column.stride(0);
      const auto *classes = labels.data();
      const std::ptrdiff_t classStride = labels.stride(0);
      for (std::ptrdiff_t i = 0; i < n; ++i)
      {
        const vigra::Int32 sample = begin[i];
        m_Sorted[i] = {static_cast<double>(values[sample * stride]), sample, static_cast<vigra::Int32>(classes[sample * classStride])};
      }
      if (n >= RadixSortSize)
        this->RadixSort();
      else
        std::sort(m_Sorted.begin(), m_Sorted.end(), [](const SortedSample &a, const SortedSample &b) { return a.value < b.value; });
    }

    /** The bits of a double as an unsigned number of the same order (-0 just below +0). */
    static std::uint64_t OrderedBits(double value)
    {
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof(bits));
      return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
    }

    /** Least-significant-digit radix sort of m_Sorted by value, 11 bits a pass; passes in which all
     *  values share the digit are skipped. */
    void RadixSort()
    {
      constexpr int Bits = 11;
      constexpr int Passes = (64 + Bits - 1) / Bits;
      constexpr std::size_t Buckets = std::size_t(1) << Bits;
      m_Histograms.assign(Passes * Buckets, 0);
      for (const SortedSample &entry : m_Sorted)
      {
        const std::uint64_t key = OrderedBits(entry.value);
        for (int pass = 0; pass < Passes; ++pass)
          ++m_Histograms[pass * Buckets + ((key >> (pass * Bits)) & (Buckets - 1))];
      }
      m_Scratch.resize(m_Sorted.size());
      for (int pass = 0; pass < Passes; ++pass)
      {
        std::uint32_t *counts = m_Histograms.data() + pass * Buckets;
        const std::uint64_t digit = (OrderedBits(m_Sorted.front().value) >> (pass * Bits)) & (Buckets - 1);
        if (counts[digit] == m_Sorted.size())
          continue;
        std::uint32_t offset = 0;
        for (std::size_t b = 0; b < Buckets; ++b)
        {
          const std::uint32_t count = counts[b];
          counts[b] = offset;
          offset += count;
        }
        for (const SortedSample &entry : m_Sorted)
          m_Scratch[counts[(OrderedBits(entry.value) >> (pass * Bits)) & (Buckets - 1)]++] = entry;
        m_Sorted.swap(m_Scratch);
      }
    }

    template <class Labels>
    void PrepareLosses(const Labels &labels)
    {
      m_Left.SetLabels(labels);
      m_Right.SetLabels(labels);
      if (m_UsePointWeights)
      {
        if (m_Weights == nullptr)
          throw std::logic_error("LinearSplitting: point weights are switched on, but none were given");
        m_Left.SetWeights(m_Weights, m_WeightStride);
        m_Right.SetWeights(m_Weights, m_WeightStride);
      }
      else
      {
        m_Left.ClearWeights();
        m_Right.ClearWeights();
      }
    }

    /** Moves the sorted samples moved .. last from right to left and keeps the cut after `last`
     *  when it lowers the best impurity. */
    void TryCut(std::ptrdiff_t moved, std::ptrdiff_t last)
    {
      const auto first = m_Sorted.begin() + moved;
      const double right = m_Right.Decrement(first, m_Sorted.begin() + last + 1);
      const double left = m_Left.Increment(first, m_Sorted.begin() + last + 1);
      const double loss = left + right;
      if (loss < m_BestImpurity)
      {
        m_BestCounts[0] = m_Left.Counts();
        m_BestCounts[1] = m_Right.Counts();
        m_BestImpurity = loss;
        m_BestIndex = last + 1;
        const double below = m_Sorted[last].value;
        const double above = m_Sorted[last + 1].value;
        // The mean of two neighbouring doubles can round down to the lower one; the cut must still
        // put that one on the left ("value < threshold").
        m_BestThreshold = (below + above) * 0.5;
        if (!(below < m_BestThreshold))
          m_BestThreshold = above;
      }
    }

    bool m_UsePointWeights = false;
    bool m_UseRandomSplit = false;
    const double *m_Weights = nullptr;
    std::ptrdiff_t m_WeightStride = 0;
    AdditionalRFDataAbstract *m_AdditionalData = nullptr;
    TLoss m_Left;
    TLoss m_Right;
    std::vector<SortedSample> m_Sorted;
    std::vector<SortedSample> m_Scratch;
    std::vector<std::uint32_t> m_Histograms;
  };
} // namespace vexo

#endif
