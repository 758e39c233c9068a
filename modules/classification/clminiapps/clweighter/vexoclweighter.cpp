// VexoCLWeighter: importance weights of the rows of a training matrix against a prediction matrix.
// A logistic regression tells training rows from prediction rows; each training row gets
// (training rows / prediction rows) x P(prediction | x) / P(training | x), an estimate of the density
// ratio p_prediction(x) / p_training(x), one line per training row.

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <vnl/vnl_matrix.h>
#include <vnl/vnl_vector.h>

#include "usmoduleinitialization.h"
#include "vexoexception.h"
#include "vexogeneralizedlinearmodel.h"
#include "vexoprogramframe.h"
#include "vexoregularfile.h"
#include "vexosplitparametertovector.h"

// Reads two comma-separated matrices into one table, fits a regression to it and writes a weight
// for each training row in input order. Control runs from main through Run to ReadWeightingData,
// which calls ReadRows once per file; both calls append to the same rows and share one column
// count. Until the responses are set, only a row's position tells which file it came from, so the
// training file has to be read first. Errors leave Run as exceptions before the output is
// published.
US_INITIALIZE_MODULE("main")

namespace
{
  using Parser = vexoCommandLineParser;

  /** Texts of the program's errors. */
  constexpr const char *UnreadableText = "Cannot read the matrix file ";
  constexpr const char *FieldCountText = " values where the first line has ";
  constexpr const char *NoRowText = "No row in the matrix file ";

  /** The rows of both files, training rows first (response 1), then prediction rows (response 0),
   *  and the ratio of their counts. */
  struct WeightingData
  {
    vnl_matrix<double> features;
    vnl_vector<double> responses;
    double factor = 0.0;
  };

  std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

  /** Appends the rows of the file to `rows`; `columns` is set by the first row of either file. */
  std::size_t ReadRows(const std::string &path, std::vector<std::vector<double>> &rows, std::size_t &columns)
  {
    vexo::RegularFileStream file(path);
    if (!file)
      throw vexo::ProgramFailure(UnreadableText + Quoted(path), "it " + (file.IsNotRegularFile() ? file.Problem() : std::string("cannot be opened")));
    std::size_t count = 0;
    std::size_t lineNumber = 0;
    std::string line;
    while (std::getline(file, line))
    {
      ++lineNumber;
      if (line.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        continue;
      const std::string where = Quoted(path) + ", line " + std::to_string(lineNumber);
      std::vector<double> values;
      try
      {
        values = vexo::cl::splitDouble(line, ',');
      }
      catch (const vexo::Exception &error)
      {
        throw vexo::ProgramFailure(UnreadableText + where, error.GetDescription());
      }
      // Only the first training row sets the width, because rows is no longer empty when the
      // prediction file is read; that file is thus held to the training file's width.
      if (rows.empty())
        columns = values.size();
      else if (values.size() != columns)
        throw vexo::ProgramFailure(UnreadableText + where, std::to_string(values.size()) + FieldCountText + std::to_string(columns));
      rows.push_back(std::move(values));
      ++count;
    }
    // The loop ends alike at the end of the file and on a read error; without this check a partly
    // read matrix would pass as complete.
    if (file.bad())
      throw vexo::ProgramFailure(UnreadableText + Quoted(path), "reading it failed");
    // Tests this file's own count, since rows may already hold the training rows.
    if (count == 0)
      throw vexo::ProgramFailure(NoRowText + Quoted(path));
    return count;
  }

  WeightingData ReadWeightingData(const std::string &trainingFile, const std::string &predictionFile)
  {
    std::vector<std::vector<double>> rows;
    std::size_t columns = 0;
    const std::size_t trainingRows = ReadRows(trainingFile, rows, columns);
    const std::size_t predictionRows = ReadRows(predictionFile, rows, columns);
    WeightingData data;
    data.features.set_size(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(columns));
    data.responses.set_size(static_cast<unsigned int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
      for (std::size_t c = 0; c < columns; ++c)
        data.features(static_cast<unsigned int>(r), static_cast<unsigned int>(c)) = rows[r][c];
      data.responses[static_cast<unsigned int>(r)] = r < trainingRows ? 1.0 : 0.0;
    }
    // ReadRows throws for a file without rows, so the divisor is at least 1. The casts keep the
    // fraction: 2 training and 6 prediction rows give 1/3, not 0.
    data.factor = static_cast<double>(trainingRows) / static_cast<double>(predictionRows);
    return data;
  }

  int Run(int argc, char *argv[])
  {
    Parser parser;
    vexo::SetUpParser(parser, {"Importance weighting algorithm", "Classification Tools", "Calculates the importance weighting of two input matrixes. "});
    parser.addArgument("training", "t", Parser::InputImage, "Input Image", "desc", us::Any(), false);
    parser.addArgument("prediction", "p", Parser::InputImage, "Input Image", "desc", us::Any(), false);
    parser.addArgument("output", "o", Parser::InputImage, "Normalisation mode", "desc", us::Any(), false);
    VEXO_PROGRAM_LOG << "Extracting Parameters....";
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const std::string trainingFile = vexo::ReadValue<std::string>(parsed, "training");
    const std::string predictionFile = vexo::ReadValue<std::string>(parsed, "prediction");
    const std::string outputFile = vexo::ReadValue<std::string>(parsed, "output");
    vexo::StagedFiles output;
    // The program writes the weights itself: any name will do.
    const std::string staged = output.AddAnyName(outputFile);

    VEXO_PROGRAM_LOG << "Reading Data...";
    const WeightingData data = ReadWeightingData(trainingFile, predictionFile);
    VEXO_PROGRAM_LOG << "Calculating Weights...";
    const vexo::GeneralizedLinearModel model(data.features, data.responses, true);
    // The odds of prediction against training, for the rows of both files. If each training value
    // occurs three times as often in the prediction file, the odds are 3, the factor is 1/3 and
    // the weight is 1.
    const vnl_vector<double> weights = model.ExpMu(data.features);

    VEXO_PROGRAM_LOG << "Writing Weights ...";
    VEXO_PROGRAM_LOG << outputFile;
    std::ofstream file(staged);
    file.imbue(std::locale::classic());
    // Responses are exactly 1 or 0, so 0.5 separates them and the prediction rows are left out.
    for (unsigned int r = 0; r < data.responses.size(); ++r)
      if (data.responses[r] > 0.5)
        file << data.factor * weights[r] << "\n";
    // Closing flushes the buffer, so a late write error shows in the stream's state before it is
    // tested; Publish must stay after that test.
    file.close();
    if (!file)
      throw vexo::ProgramFailure("Cannot write the weight file " + Quoted(outputFile));
    output.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
