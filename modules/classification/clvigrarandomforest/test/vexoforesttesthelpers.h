#ifndef VEXOFORESTTESTHELPERS_H
#define VEXOFORESTTESTHELPERS_H

// Data and formatting shared by the forest tests and the forest file probe program.

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include <Eigen/Dense>

#include "vexovigrarandomforestclassifier.h"

namespace vexotest
{
  /** Two Gaussian blobs in two dimensions, `perClass` rows each, drawn from a fixed seed: label 1
   *  around (0, 0), label 2 around (4, 4), standard deviation 1. */
  struct Blobs
  {
    Eigen::MatrixXd features;
    Eigen::MatrixXi labels;
  };

  inline Blobs TwoBlobs(int perClass, unsigned seed = 7)
  {
    std::mt19937 engine(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    Blobs blobs;
    blobs.features.resize(2 * perClass, 2);
    blobs.labels.resize(2 * perClass, 1);
    for (int i = 0; i < 2 * perClass; ++i)
    {
      const int label = i < perClass ? 1 : 2;
      const double centre = label == 1 ? 0.0 : 4.0;
      blobs.features(i, 0) = centre + noise(engine);
      blobs.features(i, 1) = centre + noise(engine);
      blobs.labels(i, 0) = label;
    }
    return blobs;
  }

  /** A forest classifier of `trees` trees trained on `blobs`, all other parameters at their
   *  defaults. */
  inline vexo::VigraRandomForestClassifier::Pointer TrainedForest(int trees, const Blobs &blobs)
  {
    auto classifier = vexo::VigraRandomForestClassifier::New();
    classifier->SetTreeCount(trees);
    classifier->Train(blobs.features, blobs.labels);
    return classifier;
  }

  /** A regular grid over both blobs, the rows the round-trip tests predict. */
  inline Eigen::MatrixXd GridRows()
  {
    Eigen::MatrixXd rows(121, 2);
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 11; ++j)
      {
        rows(i * 11 + j, 0) = -1.0 + 0.6 * i;
        rows(i * 11 + j, 1) = -1.0 + 0.6 * j;
      }
    return rows;
  }

  /** Everything a loaded forest answers, as text with every number written exactly: tree count, item
   *  names, tree weights, then per grid row the label and the class probabilities. */
  inline std::string DescribePrediction(vexo::VigraRandomForestClassifier &classifier)
  {
    std::ostringstream text;
    auto exact = [&text](double value) {
      char buffer[32];
      std::snprintf(buffer, sizeof(buffer), " %.17g", value);
      text << buffer;
    };
    const Eigen::MatrixXi labels = classifier.Predict(GridRows());
    text << "trees " << classifier.GetRandomForest().tree_count() << "\nnames";
    for (const std::string &name : classifier.GetItemList())
      text << " [" << name << "]";
    text << "\nweights";
    const Eigen::MatrixXd weights = classifier.GetTreeWeights();
    for (Eigen::Index j = 0; j < weights.size(); ++j)
      exact(weights(j));
    text << "\n";
    const Eigen::MatrixXd &probabilities = classifier.GetPointWiseProbabilities();
    for (Eigen::Index row = 0; row < labels.rows(); ++row)
    {
      text << labels(row, 0);
      for (Eigen::Index c = 0; c < probabilities.cols(); ++c)
        exact(probabilities(row, c));
      text << "\n";
    }
    return text.str();
  }
} // namespace vexotest

#endif
