// VexoNativeHeadCTSegmentation: one random forest trained on a sample of the labelled voxels of a
// folder of annotated head CT cases segments each of them; the volume errors of CSF and LES are logged.

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "headctsampling.h"
#include "imagefolderfiles.h"
#include "usmoduleinitialization.h"
#include "vexoclutil.h"
#include "vexoioutil.h"
#include "vexoprogramframe.h"
#include "vexovigrarandomforestclassifier.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace fs = std::filesystem;
  using vexo::CLUtil;
  using vexo::Image;

  /** The nominal size of the training set, shared evenly by the cases. */
  constexpr unsigned int TrainingRows = 45000;
  /** The label image of a case holds at most this many distinct values (0 included): the other image is the CT. */
  constexpr std::size_t MaximumLabelValues = 7;

  /** Labels 1, 2, 3 are CSF (class 1), 4 LES (2), 5 and 6 the rest of the brain (3). */
  const std::map<unsigned int, unsigned int> ClassTable{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 3}};
  const std::map<unsigned int, unsigned int> LabelledTable{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};

  void SetUpOptions(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Native Head CT Segmentation", "Classification Tools", "Using vigra random forest"});
    parser.addArgument("inputdir", "i", P::Directory, "Input Directory", "Contains input feature files.", us::Any(), false);
    parser.addArgument("outputdir", "o", P::Image, "Output Directory", "Destination of output files.", us::Any(), false);
    parser.addArgument("select", "s", P::String, "Item selection",
                       "Using Regular expression, seperated by space e.g.: '*.nrrd *.vtk *test*'", us::Any(std::string("*.vexo")));
  }

  struct Case
  {
    Image::Pointer ct;
    /** Classes 1 to 3 (other values as they were). */
    Image::Pointer classes;
    /** 1 wherever the case is annotated (values from 7 up as they were). */
    Image::Pointer labelled;
  };

  std::string FileDetail(const fs::path &path) { return "file \"" + path.string() + "\""; }

  Case LoadCase(const fs::path &path)
  {
    const std::vector<vexo::BaseData::Pointer> data = vexo::IOUtil::Load(path.string());
    if (data.size() < 2)
      throw vexo::ProgramFailure("A case must hold a CT and a label image; this one holds " + std::to_string(data.size()) + " data object",
                                 FileDetail(path));
    Image::Pointer first = dynamic_cast<Image *>(data[0].GetPointer());
    Image::Pointer second = dynamic_cast<Image *>(data[1].GetPointer());
    if (first.IsNull() || second.IsNull())
      throw vexo::ProgramFailure("The first two data objects of a case must be images", FileDetail(path));
    if (first->GetDimension() != 3 || second->GetDimension() != 3)
      throw vexo::ProgramFailure("The CT and the label image of a case must be 3-D", FileDetail(path));
    for (unsigned int d = 0; d < 3; ++d)
      if (first->GetDimension(static_cast<int>(d)) != second->GetDimension(static_cast<int>(d)))
        throw vexo::ProgramFailure("The CT and the label image of a case differ in size", FileDetail(path));

    std::map<unsigned int, unsigned int> values;
    CLUtil::CountVoxel(second, values);
    Case loaded;
    loaded.ct = values.size() > MaximumLabelValues ? second : first;
    loaded.classes = values.size() > MaximumLabelValues ? first : second;
    CLUtil::MergeLabels(loaded.classes, ClassTable);
    loaded.labelled = loaded.classes->Clone();
    CLUtil::MergeLabels(loaded.labelled, LabelledTable);
    return loaded;
  }

  /** The CT's normal likelihood under the CSF intensities, opened and hole-filled slice by slice. */
  Image::Pointer SmoothedProbability(const Image::Pointer &ct)
  {
    Image::Pointer probability;
    CLUtil::ProbabilityMap(ct, 13.9, 8.3, probability);
    CLUtil::ErodeGrayscale(probability, 1, CLUtil::PlaneXY, probability);
    CLUtil::DilateGrayscale(probability, 3, CLUtil::PlaneXY, probability);
    CLUtil::FillHoleGrayscale(probability, probability);
    return probability;
  }

  /** The case's rows under `mask`: CT value and smoothed probability. */
  Eigen::MatrixXd FeatureRows(const Case &loaded, const Image::Pointer &probability, const Image::Pointer &mask)
  {
    const Eigen::MatrixXd ct = CLUtil::Transform<double>(loaded.ct, mask);
    Eigen::MatrixXd rows(ct.rows(), 2);
    rows.col(0) = ct;
    rows.col(1) = CLUtil::Transform<double>(probability, mask);
    return rows;
  }

  unsigned int CountLabel(const Image::Pointer &image, unsigned int label)
  {
    unsigned int count = 0;
    CLUtil::CountVoxel(image, label, count);
    return count;
  }

  double VolumeError(unsigned int reference, unsigned int predicted)
  {
    return reference == 0 ? 0.0 : 100.0 * std::abs(static_cast<double>(reference) - static_cast<double>(predicted)) / reference;
  }

  /** The result's stem: the case file name up to its first ".". Two cases with one stem would write
   *  one file; both that and an empty stem are refused before any work. */
  std::vector<std::string> ResultNames(const std::vector<std::string> &cases)
  {
    std::map<std::string, std::string> byStem;
    std::vector<std::string> names;
    for (const std::string &name : cases)
    {
      const std::string stem = name.substr(0, name.find('.'));
      if (stem.empty())
        throw vexo::ProgramFailure("The case file \"" + name + "\" has no name before its first \".\"", "option \"inputdir\"");
      const auto [other, added] = byStem.emplace(stem, name);
      if (!added)
        throw vexo::ProgramFailure("The case files \"" + other->second + "\" and \"" + name + "\" would both give \"" + stem + ".nrrd\"",
                                   "option \"inputdir\"");
      names.push_back(stem + ".nrrd");
    }
    return names;
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpOptions(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const fs::path inputFolder = vexo::imagefolder::ExistingFolder(vexo::ReadValue<std::string>(parsed, "inputdir"), "inputdir");
    const fs::path outputFolder = vexo::imagefolder::ExistingFolder(vexo::ReadValue<std::string>(parsed, "outputdir"), "outputdir");
    const std::string selection = vexo::ReadOptionalValue<std::string>(parsed, "select").value_or("*.vexo");
    const std::vector<std::string> cases =
      vexo::imagefolder::ListMatchingFiles(inputFolder, vexo::imagefolder::SplitSelection(selection));
    if (cases.empty())
      throw vexo::ProgramFailure("No case file of the input folder matches the selection \"" + selection + "\"", "option \"inputdir\"");
    if (cases.size() > TrainingRows)
      throw vexo::ProgramFailure("More than " + std::to_string(TrainingRows) + " case files: no voxel would be sampled from any",
                                 "option \"inputdir\"");
    const std::vector<std::string> resultNames = ResultNames(cases);

    vexo::StagedFiles outputs;
    std::vector<std::string> targets;
    for (const std::string &name : resultNames)
    {
      targets.push_back((outputFolder / name).string());
      outputs.Add(targets.back());
    }

    // Training: an even share of the rows from each case; a case with fewer labelled voxels gives them all.
    const unsigned int budget = TrainingRows / static_cast<unsigned int>(cases.size());
    Eigen::MatrixXd features(static_cast<Eigen::Index>(budget) * static_cast<Eigen::Index>(cases.size()), 2);
    Eigen::MatrixXi labels(features.rows(), 1);
    Eigen::Index filled = 0;
    for (const std::string &name : cases)
    {
      const Case loaded = LoadCase(inputFolder / name);
      Image::Pointer sample;
      vexo::headct::SampleLabelledVoxels(loaded.labelled, sample, budget);
      const Eigen::MatrixXd rows = FeatureRows(loaded, SmoothedProbability(loaded.ct), sample);
      features.middleRows(filled, rows.rows()) = rows;
      labels.middleRows(filled, rows.rows()) = CLUtil::Transform<int>(loaded.classes, sample);
      filled += rows.rows();
    }
    if (filled == 0)
      throw vexo::ProgramFailure("No case has a labelled voxel to train on", "option \"inputdir\"");
    features.conservativeResize(filled, 2);
    labels.conservativeResize(filled, 1);

    auto classifier = vexo::VigraRandomForestClassifier::New();
    classifier->Train(features, labels);
    classifier->PrintParameter(std::cout);

    // Prediction of every labelled voxel, case by case; errors by case file name.
    std::map<std::string, std::pair<double, double>> errors;
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
      const Case loaded = LoadCase(inputFolder / cases[c]);
      const Eigen::MatrixXd rows = FeatureRows(loaded, SmoothedProbability(loaded.ct), loaded.labelled);
      const Eigen::MatrixXi predicted = rows.rows() > 0 ? classifier->Predict(rows) : Eigen::MatrixXi(0, 1);
      const Image::Pointer segmentation = CLUtil::Transform<int>(predicted, loaded.labelled);
      outputs.Save(segmentation, targets[c]);
      errors[cases[c]] = {VolumeError(CountLabel(loaded.classes, 1), CountLabel(segmentation, 1)),
                          VolumeError(CountLabel(loaded.classes, 2), CountLabel(segmentation, 2))};
    }

    double csfSum = 0.0, lesSum = 0.0;
    for (const auto &[name, error] : errors)
    {
      VEXO_PROGRAM_LOG(name.c_str()) << "CSF error: " << error.first << "%\t LES error: " << error.second << "%";
      csfSum += error.first;
      lesSum += error.second;
    }
    const double count = static_cast<double>(errors.size());
    VEXO_PROGRAM_LOG("Mean") << "CSF error: " << csfSum / count << "%\t LES error: " << lesSum / count << "%";
    outputs.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
