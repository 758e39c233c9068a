/*
 * Trains a forest with a weighted Gini split, predicts with per-tree weights and continues
 * learning online. Train replaces the forest and resets every tree weight to 1; SetTreeWeight then
 * changes single weights, which PredictWeighted applies. Train also switches online preparation
 * off and clears the online state, so OnlineTrain throws for a forest that Train has just grown.
 */
#include "vexovigrarandomforestclassifier.h"

#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoforestprediction.h"
#include "vexoforesttraining.h"
#include "vexothresholdsplit.h"

namespace vexo
{
  namespace
  {
    /** Whether vigra's online learning with threshold adjustment finds what it reads: per tree an
     *  index list for every leaf and the class counts and gaps of every split node, which vigra keeps
     *  only for a forest learned with online learning prepared and threshold adjustment on. */
    bool HasOnlineState(const ForestClassifierBase::ForestType &forest)
    {
      const auto &information = forest.online_visitor_.trees_online_information;
      // These tests come first because the loop below indexes trees_ and the online information
      // with the same t.
      if (!forest.options().prepare_online_learning_ || forest.trees_.size() == 0 || information.size() != forest.trees_.size())
        return false;
      for (std::size_t t = 0; t < information.size(); ++t)
      {
        const auto &topology = forest.trees_[t].topology_;
        // In vigra's topology array the root starts at index 2, after the column and class counts.
        // An explicit stack walks the tree, so a deep one cannot exhaust the call stack.
        std::vector<vigra::Int32> pending{2};
        while (!pending.empty())
        {
          const vigra::Int32 node = pending.back();
          pending.pop_back();
          if (topology[node] == vigra::i_ThresholdNode)
          {
            const auto found = information[t].interior_to_index.find(node);
            // The sign is tested before the cast, as a negative index would become a large
            // unsigned number.
            if (found == information[t].interior_to_index.end() || found->second < 0 ||
                static_cast<std::size_t>(found->second) >= information[t].mag_distributions.size())
              return false;
            // A threshold node stores the addresses of its two children at offsets 2 and 3; other
            // node types are treated as leaves.
            pending.push_back(topology[node + 2]);
            pending.push_back(topology[node + 3]);
          }
          else
          {
            const auto found = information[t].exterior_to_index.find(node);
            if (found == information[t].exterior_to_index.end() || found->second < 0 ||
                static_cast<std::size_t>(found->second) >= information[t].index_lists.size())
              return false;
          }
        }
      }
      return true;
    }
  } // namespace

  std::vector<std::string> VigraRandomForestClassifier::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  void VigraRandomForestClassifier::Train(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels)
  {
    this->ConvertParameter();
    detail::CheckTrainingInput(features, labels, *m_Parameter, m_PointWiseWeight);
    WeightedGiniSplit split;
    // With point-wise weights in use, the split gets a view of m_PointWiseWeight, not a copy, so
    // that matrix must not change while the trees grow.
    detail::ConfigureSplit(split, *m_Parameter, m_PointWiseWeight);
    detail::GrowForest(m_Forest, split, *m_Parameter, features, labels);
    m_TreeWeights = Eigen::MatrixXd::Ones(m_Forest.tree_count(), 1);
  }

  Eigen::MatrixXi VigraRandomForestClassifier::PredictWeighted(const Eigen::MatrixXd &features)
  {
    // Runs first because the weighted prediction needs exactly one weight per tree.
    this->MatchTreeWeights();
    detail::PredictForestWeighted(m_Forest, m_TreeWeights, features, m_OutLabel, m_OutProbability);
    // The caller gets a copy of the labels; the probabilities stay in m_OutProbability until a
    // later prediction overwrites them.
    return m_OutLabel;
  }

  void VigraRandomForestClassifier::OnlineTrain(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels)
  {
    // Without its online state vigra's online learning reads past its arrays.
    if (!HasOnlineState(m_Forest))
      vexoThrow() << "onlineLearn: online learning must be enabled on RandomForest construction";
    if (features.rows() == 0 || labels.cols() == 0 || features.rows() != labels.rows())
      vexoThrow() << "Cannot learn online: " << features.rows() << " feature rows and " << labels.rows() << " x " << labels.cols()
                  << " labels";
    vigra::RandomMT19937 generator(vigra::RandomSeed);
    // The 0 is the first new row, so the whole batch counts as new samples. The final true turns
    // on threshold adjustment, which is why HasOnlineState also looks at the split nodes.
    m_Forest.onlineLearn(detail::ViewOf(features), detail::ViewOf(labels), 0, vigra::rf_default(), vigra::rf_default(), vigra::rf_default(),
                         generator, true);
  }

  void VigraRandomForestClassifier::SetTreeWeight(int index, double weight)
  {
    // The bound is the number of stored weights, not the forest's tree count. The value itself is
    // not checked here: PredictForestWeighted refuses negative or non-finite weights.
    if (index < 0 || index >= m_TreeWeights.size())
      vexoThrow() << "Cannot set the weight of tree " << index << ": there are " << m_TreeWeights.size() << " tree weights";
    // The weights form a single column, so the linear index equals the tree's index.
    m_TreeWeights.data()[index] = weight;
  }
} // namespace vexo
