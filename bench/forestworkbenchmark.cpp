// The forest work of an image-folder classification program alone, with VexoCLVigraRandomForest's
// classifier, as bench/imagefolderclassificationbenchmark.py prepares it:
//
//   VexoForestWorkBenchmark PLAN THREADS
//
// PLAN is a text file of lines "forest TREES FRACTION" (a new classifier, the other settings left at
// their defaults), "train FILE" and "predict FILE"; FILE holds a little-endian int64 row count, an
// int64 column count, the features as doubles column by column, then one int32 label per row (the
// format of forestbenchmark.py). Files are read before the clock starts. Prints the seconds spent in
// training and prediction together: "forest <seconds>".

#include <itkMultiThreaderBase.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

  struct Step
  {
    std::string action;
    std::string file;
    int trees = 0;
    double fraction = 0.0;
  };
} // namespace

int main(int argc, char *argv[])
{
  if (argc != 3)
  {
    std::cerr << "usage: VexoForestWorkBenchmark PLAN THREADS\n";
    return 1;
  }
  try
  {
    std::vector<Step> plan;
    std::map<std::string, DataSet> data;
    std::ifstream planFile(argv[1]);
    for (std::string line; std::getline(planFile, line);)
    {
      std::istringstream fields(line);
      Step step;
      fields >> step.action;
      if (step.action == "forest")
        fields >> step.trees >> step.fraction;
      else
      {
        fields >> step.file;
        if (!data.count(step.file))
          data.emplace(step.file, Read(step.file));
      }
      if (!fields || (step.action != "forest" && step.action != "train" && step.action != "predict"))
        throw std::runtime_error("cannot read the plan line \"" + line + "\"");
      plan.push_back(step);
    }
    const int threads = std::atoi(argv[2]);
    if (threads < 1)
      throw std::runtime_error("the threads must be a positive number");
    quolog::SetMinimumLevel(quolog::Warn);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(static_cast<itk::ThreadIdType>(threads));

    vexo::VigraRandomForestClassifier::Pointer classifier;
    const auto start = std::chrono::steady_clock::now();
    for (const Step &step : plan)
    {
      if (step.action == "forest")
      {
        classifier = vexo::VigraRandomForestClassifier::New();
        classifier->SetTreeCount(step.trees);
        classifier->SetSamplesPerTree(step.fraction);
      }
      else if (!classifier)
        throw std::runtime_error("the plan trains or predicts before its first \"forest\" line");
      else if (step.action == "train")
        classifier->Train(data.at(step.file).features, data.at(step.file).labels);
      else
        classifier->Predict(data.at(step.file).features);
    }
    std::cout << "forest " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << std::endl;
    return 0;
  }
  catch (const std::exception &error)
  {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
