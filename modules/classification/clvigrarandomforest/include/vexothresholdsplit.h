#ifndef VEXOTHRESHOLDSPLIT_H
#define VEXOTHRESHOLDSPLIT_H

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include <vigra/mathutil.hxx>
#include <vigra/random_forest.hxx>

#include "vexoadditionalrfdata.h"
#include "vexoimpurityloss.h"
#include "vexolinearsplitting.h"
#include "vexopuimpurityloss.h"

namespace vexo
{
  /** The split functor that the forest classifiers hand to vigra's tree learning: splits a region
   *  of training samples at the best threshold of one of its columns (TColumnFunctor searches one
   *  column), or makes it a leaf. Samples may carry point-wise weights, purity is judged against the
   *  region's total weight (precision), and a column may be cut at a random position instead.
   *
   *  Per region: the (weighted) class counts are recounted; a region of weight 0 becomes a leaf of
   *  its unweighted counts; a region whose impurity G is at most its weight times the precision
   *  becomes a leaf; otherwise columns are tried in a shuffled order, all of them until one lowers
   *  the impurity below G and from then on only vigra's number of columns per node; a region where
   *  no column does (within vigra's closeAtTolerance) becomes a leaf. Leaves hold the normalised
   *  (weighted) class counts and, as weight, the number of samples.
   *
   *  The maximum tree depth is the functor's setting; the classifiers hand it to vigra's depth and
   *  size stopping rule, which makes a leaf of every region at that depth (root = 0). */
  template <class TColumnFunctor, class TLabel = int, class TTag = vigra::ClassificationTag>
  class ThresholdSplit : public vigra::SplitBase<TTag>
  {
    using SB = vigra::SplitBase<TTag>;

  public:
    using ColumnFunctor = TColumnFunctor;
    using WeightView = typename TColumnFunctor::WeightView;

    ThresholdSplit() = default;
    ThresholdSplit(const ThresholdSplit &) = default;
    // Views copy their elements when assigned; functors are only ever copy-constructed.
    ThresholdSplit &operator=(const ThresholdSplit &) = delete;
    virtual ~ThresholdSplit() = default;

    void UsePointBasedWeight(bool value)
    {
      m_UsePointWeights = value;
      m_ColumnFunctor.UsePointWeights(value);
    }
    bool IsUsingPointBasedWeight() const { return m_UsePointWeights; }
    void UseRandomSplit(bool value) { m_UseRandomSplit = value; }
    bool IsUsingRandomSplit() const { return m_UseRandomSplit; }
    void SetPrecision(double precision) { m_Precision = precision; }
    double GetPrecision() const { return m_Precision; }
    void SetMaximumTreeDepth(int depth) { m_MaximumTreeDepth = depth; }
    /** The depth at which the learning loop makes every region a leaf. */
    virtual int GetMaximumTreeDepth() const { return m_MaximumTreeDepth; }

    /** The weights of the training samples, sample s at (s, 0). Hands the view and the weight flag
     *  to the column functor as well. */
    void SetWeights(const WeightView &weights)
    {
      m_Weights.reset();
      m_Weights = weights;
      m_ColumnFunctor.UsePointWeights(m_UsePointWeights);
      m_ColumnFunctor.SetWeights(weights);
    }
    const WeightView &GetWeights() const { return m_Weights; }

    /** Extra data for the losses (not owned), kept here and by the column functor. */
    void SetAdditionalData(AdditionalRFDataAbstract *data)
    {
      m_AdditionalData = data;
      m_ColumnFunctor.SetAdditionalData(data);
    }
    AdditionalRFDataAbstract *GetAdditionalData() const { return m_AdditionalData; }

    /** Called by vigra's learning before the trees are grown. */
    template <class T>
    void set_external_parameters(const vigra::ProblemSpec<T> &problem)
    {
      SB::set_external_parameters(problem);
      m_ColumnFunctor.set_external_parameters(SB::ext_param_);
      const int columns = SB::ext_param_.column_count_;
      m_SplitColumns.resize(columns);
      for (int k = 0; k < columns; ++k)
        m_SplitColumns[k] = k;
      m_MinImpurities.resize(columns);
      m_MinIndices.resize(columns);
      m_MinThresholds.resize(columns);
    }

    template <class T, class C, class T2, class C2, class Region, class Random>
    int findBestSplit(vigra::MultiArrayView<2, T, C> features, vigra::MultiArrayView<2, T2, C2> labels, Region &region,
                      vigra::ArrayVector<Region> &childRegions, Random &randint)
    {
      m_ColumnFunctor.UsePointWeights(m_UsePointWeights);
      m_ColumnFunctor.UseRandomSplit(m_UseRandomSplit);

      const double weight = this->CountRegion(labels, region, m_UsePointWeights);
      if (!(weight > 0.0))
      {
        if (m_UsePointWeights)
          this->CountRegion(labels, region, false);
        return SB::makeTerminalNode(features, labels, region, randint);
      }
      m_RegionImpurity = m_ColumnFunctor.RegionImpurity(region.classCounts());
      if (m_RegionImpurity <= weight * m_Precision)
        return SB::makeTerminalNode(features, labels, region, randint);

      // Shuffle the first mtry columns with the tree's generator.
      const int columns = features.shape(1);
      const int tryPerNode = std::min(SB::ext_param_.actual_mtry_, columns);
      for (int i = 0; i < tryPerNode; ++i)
      {
        const int remaining = columns - i;
        const int j = remaining >= 2 ? static_cast<int>(randint(static_cast<vigra::UInt32>(remaining))) : 0;
        std::swap(m_SplitColumns[i], m_SplitColumns[i + j]);
      }

      m_BestSplitIndex = 0;
      double best = m_RegionImpurity;
      int tries = columns;
      for (int k = 0; k < tries; ++k)
      {
        m_ColumnFunctor(vigra::columnVector(features, m_SplitColumns[k]), labels, region.begin(), region.end(), region.classCounts(),
                        randint);
        m_MinImpurities[k] = m_ColumnFunctor.m_BestImpurity;
        m_MinIndices[k] = m_ColumnFunctor.m_BestIndex;
        m_MinThresholds[k] = m_ColumnFunctor.m_BestThreshold;
        if (m_ColumnFunctor.m_BestImpurity < best)
        {
          best = m_ColumnFunctor.m_BestImpurity;
          childRegions[0].classCounts() = m_ColumnFunctor.m_BestCounts[0];
          childRegions[1].classCounts() = m_ColumnFunctor.m_BestCounts[1];
          childRegions[0].classCountsIsValid = true;
          childRegions[1].classCountsIsValid = true;
          m_BestSplitIndex = k;
          tries = tryPerNode;
        }
      }
      if (vigra::closeAtTolerance(best, m_RegionImpurity))
        return SB::makeTerminalNode(features, labels, region, randint);

      vigra::Node<vigra::i_ThresholdNode> node(SB::t_data, SB::p_data);
      SB::node_ = node;
      node.threshold() = m_MinThresholds[m_BestSplitIndex];
      node.column() = m_SplitColumns[m_BestSplitIndex];

      vigra::SortSamplesByDimensions<vigra::MultiArrayView<2, T, C>> below(features, node.column(), node.threshold());
      auto split = std::partition(region.begin(), region.end(), below);
      childRegions[0].setRange(region.begin(), split);
      childRegions[0].rule = region.rule;
      childRegions[0].rule.push_back(std::make_pair(1, 1.0));
      childRegions[1].setRange(split, region.end());
      childRegions[1].rule = region.rule;
      childRegions[1].rule.push_back(std::make_pair(1, 1.0));
      return vigra::i_ThresholdNode;
    }

    /** A leaf of the region. Counts that were never computed (the root, made a leaf by the stopping
     *  rule) or that weigh nothing are counted first, weighted as the search counts them. */
    template <class T, class C, class T2, class C2, class Region, class Random>
    int makeTerminalNode(vigra::MultiArrayView<2, T, C> features, vigra::MultiArrayView<2, T2, C2> labels, Region &region, Random randint)
    {
      const auto &counts = region.classCounts();
      if (!region.classCountsIsValid || !(std::accumulate(counts.begin(), counts.end(), 0.0) > 0.0))
      {
        if (!(this->CountRegion(labels, region, m_UsePointWeights) > 0.0) && m_UsePointWeights)
          this->CountRegion(labels, region, false);
      }
      return SB::makeTerminalNode(features, labels, region, randint);
    }

    int bestSplitColumn() const { return m_SplitColumns[m_BestSplitIndex]; }
    double bestSplitThreshold() const { return m_MinThresholds[m_BestSplitIndex]; }
    double minGini() const { return m_MinImpurities[m_BestSplitIndex]; }
    double GetRegionImpurity() const { return m_RegionImpurity; }

  private:
    /** Sets the region's class counts, weighted when asked, and returns their total. */
    template <class Labels, class Region>
    double CountRegion(const Labels &labels, Region &region, bool weighted)
    {
      if (weighted && m_Weights.data() == nullptr)
        throw std::logic_error("ThresholdSplit: point weights are switched on, but none were given");
      auto &counts = region.classCounts();
      counts.init(0.0);
      double total = 0.0;
      for (auto i = region.begin(); i != region.end(); ++i)
      {
        const double w = weighted ? m_Weights(*i, 0) : 1.0;
        counts[labels(*i, 0)] += w;
        total += w;
      }
      region.classCountsIsValid = true;
      return total;
    }

    double m_RegionImpurity = 0.0;
    bool m_UsePointWeights = false;
    bool m_UseRandomSplit = false;
    double m_Precision = 0.0;
    int m_MaximumTreeDepth = 1000;
    WeightView m_Weights;
    vigra::ArrayVector<vigra::Int32> m_SplitColumns;
    TColumnFunctor m_ColumnFunctor;
    vigra::ArrayVector<double> m_MinImpurities;
    vigra::ArrayVector<std::ptrdiff_t> m_MinIndices;
    vigra::ArrayVector<double> m_MinThresholds;
    int m_BestSplitIndex = 0;
    AdditionalRFDataAbstract *m_AdditionalData = nullptr;
  };

  /** Label and weight views of the forest classifiers' split search. */
  using ForestLabelView = vigra::MultiArrayView<2, int, vigra::StridedArrayTag>;
  using ForestWeightView = vigra::MultiArrayView<2, double, vigra::StridedArrayTag>;

  /** The weighted Gini split of VigraRandomForestClassifier. */
  using WeightedGiniSplit = ThresholdSplit<LinearSplitting<ImpurityLoss<vigra::GiniCriterion, ForestLabelView, ForestWeightView>>>;
  /** The positive-unlabelled Gini split of PURFClassifier. */
  using PUGiniSplit = ThresholdSplit<LinearSplitting<PUImpurityLoss<vigra::GiniCriterion, ForestLabelView, ForestWeightView>>>;
} // namespace vexo

#endif
