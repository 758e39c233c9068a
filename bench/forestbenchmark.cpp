// Training and prediction time of VexoCLVigraRandomForest's forest classifier on a data set that
// bench/forestbenchmark.py writes (it runs this program and Debian's scikit-learn on the same data):
//
//   VexoForestBenchmark TRAIN TEST [REPETITIONS [THREADS]]
//
// TRAIN and TEST hold a little-endian int64 row count, an int64 column count, the features as
// doubles column by column, then one int32 label per row. The forest: 100 trees, depth 20, minimum
// split node size 5, 0.6 of the rows per tree drawn with replacement, vigra's square-root rule for the
// columns tried per node, on 8 threads unless THREADS says otherwise. Prints one line per repetition:
//   train <seconds> predict <seconds> accuracy <fraction>

#include <itkMultiThreaderBase.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "quolog.h"
#include "vexovigrarandomforestclassifier.h"

namespace
{
  struct DataSet
  {
    Eigen::MatrixXd features;
    Eigen::MatrixXi labels;
  };

  DataSet Read(const std::string &path)
  {
    std::ifstream file(path, std::ios::binary);
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    file.read(reinterpret_cast<char *>(&rows), sizeof(rows));
    file.read(reinterpret_cast<char *>(&columns), sizeof(columns));
    if (!file || rows <= 0 || columns <= 0 || rows > (std::int64_t(1) << 31) || columns > 4096)
      throw std::runtime_error("cannot read the header of " + path);
    DataSet data;
    data.features.resize(rows, columns);
    data.labels.resize(rows, 1);
    file.read(reinterpret_cast<char *>(data.features.data()), static_cast<std::streamsize>(sizeof(double) * rows * columns));
    file.read(reinterpret_cast<char *>(data.labels.data()), static_cast<std::streamsize>(sizeof(std::int32_t) * rows));
    if (!file)
      throw std::runtime_error(path + " ends early");
    return data;
  }

  double Seconds(std::chrono::steady_clock::time_point start)
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
} // namespace

int main(int argc, char *argv[])
{
  if (argc < 3 || argc > 5)
  {
    std::cerr << "usage: VexoForestBenchmark TRAIN TEST [REPETITIONS [THREADS]]\n";
    return 1;
  }
  try
  {
    const DataSet train = Read(argv[1]);
    const DataSet test = Read(argv[2]);
    const int repetitions = argc >= 4 ? std::atoi(argv[3]) : 3;
    const int threads = argc == 5 ? std::atoi(argv[4]) : 8;
    if (repetitions < 1 || threads < 1)
      throw std::runtime_error("the repetitions and threads must be positive numbers");
    quolog::SetMinimumLevel(quolog::Warn);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(static_cast<itk::ThreadIdType>(threads));
    for (int r = 0; r < repetitions; ++r)
    {
      auto classifier = vexo::VigraRandomForestClassifier::New();
      classifier->SetTreeCount(100);
      classifier->SetMaximumTreeDepth(20);
      classifier->SetMinimumSplitNodeSize(5);
      classifier->SetSamplesPerTree(0.6);
      classifier->UseSampleWithReplacement(true);
      auto start = std::chrono::steady_clock::now();
      classifier->Train(train.features, train.labels);
      const double trainSeconds = Seconds(start);
      start = std::chrono::steady_clock::now();
      const Eigen::MatrixXi predicted = classifier->Predict(test.features);
      const double predictSeconds = Seconds(start);
      const double accuracy = static_cast<double>((predicted.array() == test.labels.array()).count()) / test.labels.rows();
      std::cout << "train " << trainSeconds << " predict " << predictSeconds << " accuracy " << accuracy << std::endl;
    }
    return 0;
  }
  catch (const std::exception &error)
  {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
