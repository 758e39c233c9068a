// The co-occurrence matrix holder and the 31 values of one matrix, with their mean and deviation.
#include "vexocooccurencefeaturevalues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vexoexception.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  // Splits the span from minimum to maximum into equal bins: 0 to 10 with 5 bins gives a width of
  // 2. The bin count is checked before it serves as a divisor and as the matrix size. The matrix
  // starts at zero, ready for counting.
  CooccurenceMatrixHolder::CooccurenceMatrixHolder(double minimum_, double maximum_, int bins_)
    : minimum(minimum_), maximum(maximum_), binWidth(0.0), bins(bins_)
  {
    // With no bin a pair has no element to count into.
    if (bins_ < 1)
      vexoThrow() << CooccurenceBinsText << bins_;
    binWidth = (maximum - minimum) / static_cast<double>(bins);
    matrix = Eigen::MatrixXd::Zero(bins, bins);
  }

  // Returns an index from 0 to bins - 1 for any input, clamping intensities outside the limits to
  // the end bins. With limits 0 and 10 and 5 bins, 3 gives q = 1.5 and bin 1, 10 gives q = 5 and
  // bin 4, and -4 gives bin 0.
  int CooccurenceMatrixHolder::BinOfIntensity(double value) const
  {
    const double q = (value - minimum) / binWidth;
    // Also true for NaN, so a zero bin width puts an intensity equal to the minimum into bin 0.
    if (!(q >= 1.0))
      return 0;
    // Comparing as double before the conversion keeps huge or infinite quotients out of the cast
    // to int. It also puts the maximum itself into the last bin instead of one past it.
    if (q >= static_cast<double>(bins - 1))
      return bins - 1;
    return static_cast<int>(std::floor(q));
  }

  // This table drives both the aggregation and the output, so its order is the order of the
  // features in the list. A new field is neither averaged nor reported until it has an entry here.
  // The array size must grow with it, and an entry left without an initializer would hold null
  // pointers.
  const std::array<CooccurenceFeatureField, NumberOfCooccurenceFeatureValues> CooccurenceFeatureFields = {{
    {"Joint Maximum", &CooccurenceFeatureValues::JointMaximum},
    {"Joint Average", &CooccurenceFeatureValues::JointAverage},
    {"Joint Variance", &CooccurenceFeatureValues::JointVariance},
    {"Joint Entropy", &CooccurenceFeatureValues::JointEntropy},
    {"Difference Average", &CooccurenceFeatureValues::DifferenceAverage},
    {"Difference Variance", &CooccurenceFeatureValues::DifferenceVariance},
    {"Difference Entropy", &CooccurenceFeatureValues::DifferenceEntropy},
    {"Sum Average", &CooccurenceFeatureValues::SumAverage},
    {"Sum Variance", &CooccurenceFeatureValues::SumVariance},
    {"Sum Entropy", &CooccurenceFeatureValues::SumEntropy},
    {"Angular Second Moment", &CooccurenceFeatureValues::AngularSecondMoment},
    {"Contrast", &CooccurenceFeatureValues::Contrast},
    {"Dissimilarity", &CooccurenceFeatureValues::Dissimilarity},
    {"Inverse Difference", &CooccurenceFeatureValues::InverseDifference},
    {"Inverse Difference Normalized", &CooccurenceFeatureValues::InverseDifferenceNormalized},
    {"Inverse Difference Moment", &CooccurenceFeatureValues::InverseDifferenceMoment},
    {"Inverse Difference Moment Normalized", &CooccurenceFeatureValues::InverseDifferenceMomentNormalized},
    {"Inverse Variance", &CooccurenceFeatureValues::InverseVariance},
    {"Correlation", &CooccurenceFeatureValues::Correlation},
    {"Autocorrelation", &CooccurenceFeatureValues::Autocorrelation},
    {"Cluster Tendency", &CooccurenceFeatureValues::ClusterTendency},
    {"Cluster Shade", &CooccurenceFeatureValues::ClusterShade},
    {"Cluster Prominence", &CooccurenceFeatureValues::ClusterProminence},
    {"First Measure of Information Correlation", &CooccurenceFeatureValues::FirstMeasureOfInformationCorrelation},
    {"Second Measure of Information Correlation", &CooccurenceFeatureValues::SecondMeasureOfInformationCorrelation},
    {"Row Maximum", &CooccurenceFeatureValues::RowMaximum},
    {"Row Average", &CooccurenceFeatureValues::RowAverage},
    {"Row Variance", &CooccurenceFeatureValues::RowVariance},
    {"Row Entropy", &CooccurenceFeatureValues::RowEntropy},
    {"First Row-Column Entropy", &CooccurenceFeatureValues::FirstRowColumnEntropy},
    {"Second Row-Column Entropy", &CooccurenceFeatureValues::SecondRowColumnEntropy},
  }};

  namespace
  {
    // Callers pass only positive arguments: the logarithm of 0 is minus infinity, and multiplied
    // by a probability of 0 it would turn an entropy into NaN.
    double Log2(double x) { return std::log(x) / std::log(2.0); }
  } // namespace

  // Normalizes the counts to probabilities and derives all fields from them, with grey levels
  // numbered from 1. Many fields are accumulated with +=, so the record must start at zero and can
  // serve for one call only. For the counts 2, 1, 1, 0 in two bins, p is 0.5, 0.25, 0.25, 0 and
  // the marginals are 0.75 and 0.25. RowAverage is then 1.25, RowVariance 0.1875 and Contrast 0.5.
  void ComputeCooccurenceFeatureValues(const CooccurenceMatrixHolder &holder, CooccurenceFeatureValues &values)
  {
    const int ng = holder.bins;
    const double ngDouble = static_cast<double>(ng);

    Eigen::MatrixXd p = holder.matrix;
    const double sum = p.sum();
    p /= sum;
    // An empty matrix gives 0 / 0: its probabilities are all 0.
    p = p.unaryExpr([](double x) { return std::isnan(x) ? 0.0 : x; });

    // The holder's matrix is symmetric when it is filled by FillCooccurenceMatrix, and the two
    // marginals then agree up to rounding.
    const Eigen::VectorXd rowMarginal = p.colwise().sum().transpose(); // mR(k): column k
    const Eigen::VectorXd columnMarginal = p.rowwise().sum();          // mC(k): row k

    for (int k = 0; k < ng; ++k)
    {
      const double m = rowMarginal(k);
      values.RowAverage += (k + 1) * m;
      if (m > 0)
        values.RowEntropy -= m * Log2(m);
    }
    // A separate loop, because the variance needs the finished average. The same holds for the
    // joint, difference and sum variances further down.
    for (int k = 0; k < ng; ++k)
      values.RowVariance += (k + 1 - values.RowAverage) * (k + 1 - values.RowAverage) * rowMarginal(k);
    // A holder's fields are public, so a matrix without bins can still arrive here: its maxima are 0.
    values.RowMaximum = ng > 0 ? rowMarginal.maxCoeff() : 0.0;
    const double sigmaR = std::sqrt(values.RowVariance);
    const double muR = values.RowAverage;

    // pD collects the probability by level difference, 0 to ng - 1, and pS by level sum. Index i +
    // j in pS stands for the sum of the levels counted from 1, so levels 2 and 3 go to pS(3) and
    // are weighted later as 3 + 2 = 5.
    Eigen::VectorXd pD = Eigen::VectorXd::Zero(ng);
    Eigen::VectorXd pS = Eigen::VectorXd::Zero(2 * ng);
    values.JointMaximum = ng > 0 ? p.maxCoeff() : 0.0;

    double hxy1 = 0.0, hxy2 = 0.0;
    for (int i = 0; i < ng; ++i)
    {
      for (int j = 0; j < ng; ++j)
      {
        const double pij = p(i, j);
        const double d = static_cast<double>(i + 1) - static_cast<double>(j + 1);
        const double absD = std::abs(d);
        const double t = (i + 1) + (j + 1) - 2 * muR;
        pD(std::abs(i - j)) += pij;
        pS(i + j) += pij;

        values.JointAverage += (i + 1) * pij;
        const double marginalProduct = rowMarginal(i) * columnMarginal(j);
        // An empty cell adds nothing to an entropy. With a symmetric matrix a positive pij also
        // makes both marginals positive, so the second logarithm stays finite.
        if (pij > 0)
        {
          values.JointEntropy -= pij * Log2(pij);
          hxy1 -= pij * Log2(marginalProduct);
        }
        if (rowMarginal(i) > 0 && columnMarginal(j) > 0)
          hxy2 -= marginalProduct * Log2(marginalProduct);
        values.AngularSecondMoment += pij * pij;
        values.Contrast += d * d * pij;
        values.Dissimilarity += absD * pij;
        values.InverseDifference += pij / (1 + absD);
        values.InverseDifferenceNormalized += pij / (1 + absD / ngDouble);
        values.InverseDifferenceMoment += pij / (1 + d * d);
        values.InverseDifferenceMomentNormalized += pij / (1 + d * d / ngDouble / ngDouble);
        // The diagonal has d = 0 and would divide by zero.
        if (i != j)
          values.InverseVariance += pij / d / d;
        values.Autocorrelation += (i + 1) * (j + 1) * pij;
        values.ClusterTendency += t * t * pij;
        values.ClusterShade += t * t * t * pij;
        values.ClusterProminence += t * t * t * t * pij;
      }
    }
    values.FirstRowColumnEntropy += hxy1;
    values.SecondRowColumnEntropy += hxy2;

    const double hxy = values.JointEntropy;
    // If all pairs fall into one bin, sigmaR is 0 and this becomes 0 times infinity, which is NaN;
    // the next quotient is 0 / 0 for the same reason. The aggregation counts such values as 0,
    // while a direct append passes them on as NaN. In the two-bin example above the result is (1.5
    // - 1.5625) / 0.1875, about -0.33.
    values.Correlation = (values.Autocorrelation - muR * muR) * ((1 / sigmaR) / sigmaR);
    values.FirstMeasureOfInformationCorrelation = (hxy - hxy1) / values.RowEntropy;
    // The comparison is false when either entropy is NaN.
    values.SecondMeasureOfInformationCorrelation = hxy2 > hxy ? std::sqrt(1 - std::exp(-2 * (hxy2 - hxy))) : 0.0;

    for (int i = 0; i < ng; ++i)
      for (int j = 0; j < ng; ++j)
        values.JointVariance += (i + 1 - values.JointAverage) * (i + 1 - values.JointAverage) * p(i, j);

    for (int k = 0; k < ng; ++k)
    {
      values.DifferenceAverage += k * pD(k);
      if (pD(k) > 0)
        values.DifferenceEntropy -= pD(k) * Log2(pD(k));
    }
    for (int k = 0; k < ng; ++k)
      values.DifferenceVariance += (values.DifferenceAverage - k) * (values.DifferenceAverage - k) * pD(k);

    for (int k = 0; k < 2 * ng; ++k)
    {
      values.SumAverage += (k + 2) * pS(k);
      if (pS(k) > 0)
        values.SumEntropy -= pS(k) * Log2(pS(k));
    }
    for (int k = 0; k < 2 * ng; ++k)
      values.SumVariance += (k + 2 - values.SumAverage) * (k + 2 - values.SumAverage) * pS(k);
  }

  // Works field by field over the records of the offsets. A NaN is replaced by 0 but still
  // counted, so 0.4, NaN and 0.8 have the mean 1.2 / 3 = 0.4.
  void AggregateCooccurenceFeatureValues(const std::vector<CooccurenceFeatureValues> &list,
                                         CooccurenceFeatureValues &mean,
                                         CooccurenceFeatureValues &deviation)
  {
    for (const CooccurenceFeatureField &entry : CooccurenceFeatureFields)
    {
      // Mean and deviation of nothing are undefined.
      if (list.empty())
      {
        mean.*entry.field = std::numeric_limits<double>::quiet_NaN();
        deviation.*entry.field = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      RunningMeanAndDeviation running;
      for (const CooccurenceFeatureValues &record : list)
      {
        const double value = record.*entry.field;
        running.Add(std::isnan(value) ? 0.0 : value);
      }
      mean.*entry.field = running.GetMean();
      deviation.*entry.field = running.GetDeviation();
    }
  }

  // Appends one entry per table row, which makes 31 per call. CalculateCooccurenceFeatures calls
  // it three times and so adds 93 entries, told apart by the prefix alone.
  void AppendCooccurenceFeatureValues(const CooccurenceFeatureValues &values,
                                      const std::string &namePrefix,
                                      FeatureValueList &featureList)
  {
    for (const CooccurenceFeatureField &entry : CooccurenceFeatureFields)
      featureList.emplace_back(namePrefix + entry.name, values.*entry.field);
  }
} // namespace vexo
