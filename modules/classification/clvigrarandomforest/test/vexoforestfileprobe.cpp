// Loads a forest file through the I/O facade in a process of its own and prints what the forest
// answers on the test grid (see DescribePrediction):
//
//   VexoForestFileProbe FILE

#include <exception>
#include <iostream>

#include "quolog.h"
#include "vexoforesttesthelpers.h"
#include "vexoioutil.h"

int main(int argc, char *argv[])
{
  if (argc != 2)
  {
    std::cerr << "usage: VexoForestFileProbe FILE\n";
    return 1;
  }
  // Only the description goes to the standard output.
  quolog::SetMinimumLevel(quolog::Warn);
  try
  {
    auto classifier = vexo::IOUtil::Load<vexo::VigraRandomForestClassifier>(argv[1]);
    if (classifier.IsNull())
    {
      std::cerr << "the file holds no forest classifier\n";
      return 1;
    }
    std::cout << vexotest::DescribePrediction(*classifier);
    return 0;
  }
  catch (const std::exception &error)
  {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
