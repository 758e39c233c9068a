// VexoManualSegmentationEvaluation: how well a forest trained on the voxels of a few placed points
// reproduces a reference segmentation of CSF, LES and BRA, as the points are placed one by one in
// random order; 20 repetitions, one line of DICE values each.

#include <itkLabelOverlapMeasuresImageFilter.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationfilters.h"
#include "usmoduleinitialization.h"
#include "vexoadoptitkimagememory.h"
#include "vexoclutil.h"
#include "vexoimagecast.h"
#include "vexoioutil.h"
#include "vexopointset.h"
#include "vexoprogramframe.h"
#include "vexoregularfile.h"
#include "vexovigrarandomforestclassifier.h"

// Loads a raw image, a class mask and three point sets, computes a stack of feature images once,
// and then trains a forest after each round of placed points and scores its prediction against the
// merged mask. Training and prediction read the same stack, so a column means the same feature in
// both. Feature rows and label values are taken under the same mask image, which is what pairs
// them up. The features must be computed before the mask's labels are merged. Results go to a
// staged file that is published only after the last repetition, so a failure leaves the output
// folder as it was.
US_INITIALIZE_MODULE("main")

namespace
{
  namespace fs = std::filesystem;
  using evaluation::DoubleImage;
  using evaluation::ShortImage;
  using vexo::CLUtil;
  using vexo::Image;

  constexpr const char *ResultsFileName = "results_3.csv";
  constexpr int Repetitions = 20;
  constexpr int StepTrees = 40;
  constexpr double StepSamplesPerTree = 0.66;
  /** The class mask holds at most this many distinct values (0 included): the other image is the raw one. */
  constexpr std::size_t MaximumLabelValues = 7;

  /** Labels 1, 2, 3 are CSF (class 1), 4 LES (2), 5 and 6 BRA (3); others keep their value. */
  const std::map<unsigned int, unsigned int> ClassTable{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 3}};

  // Ties a point set's command line key and its display name for messages to the label its points
  // get in the training image.
  struct PointClass
  {
    const char *option;
    const char *name;
    // Must equal the class number that ClassTable merges to, because the predicted labels are
    // compared with the merged reference.
    short label;
  };
  // The position here is the index c into the point arrays of Run, whose size of 3 and whose
  // anyLeft test must change along with this table.
  const std::array<PointClass, 3> PointClasses{{{"csfmps", "CSF", 1}, {"lesmps", "LES", 2}, {"bramps", "BRA", 3}}};

  // The long names are the keys that Run and PointClasses use to look the values up, so a renamed
  // option must be renamed there too.
  void SetUpOptions(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Evaluationtool for Manual-Segmentation", "Classification Tools",
                               "Uses Datacollection to calculate DICE scores for CSF LES BRA"});
    parser.addArgument("inputdir", "i", P::Directory, "Input Directory", "Contains input feature files.", us::Any(), false);
    parser.addArgument("outputdir", "o", P::Image, "Output Directory", "Destination of output files.", us::Any(), false);
    parser.addArgument("vexoprojectdata", "d", P::File, "original class mask and raw image", "Orig. data.", us::Any(), false);
    parser.addArgument("csfmps", "csf", P::File, "CSF Pointset", ".", us::Any(), false);
    parser.addArgument("lesmps", "les", P::File, "LES Pointset", ".", us::Any(), false);
    parser.addArgument("bramps", "bra", P::File, "BRA Pointset", ".", us::Any(), false);
  }

  // Builds the detail text of a failure, for example: option "lesmps", file "in/les.mps".
  std::string FileDetail(const std::string &option, const fs::path &path)
  {
    return "option \"" + option + "\", file \"" + path.string() + "\"";
  }

  /** The raw image and the class mask of the project file: its first two objects, both 3-D images of
   *  one size; the one with at most 7 distinct values is the mask (the second when both are). */
  std::pair<Image::Pointer, Image::Pointer> LoadProject(const fs::path &path)
  {
    const std::vector<vexo::BaseData::Pointer> data = vexo::IOUtil::Load(path.string());
    if (data.size() < 2)
      throw vexo::ProgramFailure("The project must hold the raw image and the class mask; it holds " + std::to_string(data.size()) +
                                   " data object",
                                 FileDetail("vexoprojectdata", path));
    // The cast gives null for a data object of another type, which the next check turns into a
    // failure.
    Image::Pointer first = dynamic_cast<Image *>(data[0].GetPointer());
    Image::Pointer second = dynamic_cast<Image *>(data[1].GetPointer());
    if (first.IsNull() || second.IsNull())
      throw vexo::ProgramFailure("The first two data objects of the project must be images", FileDetail("vexoprojectdata", path));
    // The loop runs only while `same` holds, so the axis sizes are compared only when both images
    // are 3-D, and it ends at the first difference.
    bool same = first->GetDimension() == 3 && second->GetDimension() == 3;
    for (unsigned int d = 0; same && d < 3; ++d)
      same = first->GetDimension(static_cast<int>(d)) == second->GetDimension(static_cast<int>(d));
    if (!same)
      throw vexo::ProgramFailure("The raw image and the class mask must be 3-D images of one size", FileDetail("vexoprojectdata", path));
    // Only the second image is counted. With labels 0 to 6 it has 7 distinct values and is the
    // mask; with more it is taken as the raw image and the first becomes the mask unchecked. The
    // returned pair is in the order raw, mask.
    std::map<unsigned int, unsigned int> values;
    CLUtil::CountVoxel(second, values);
    if (values.size() > MaximumLabelValues)
      return {second, first};
    return {first, second};
  }

  /** The voxel index of each point of time step 0, in identifier order: its continuous index in the
   *  mask's geometry rounded half up. A point outside the image is refused. */
  std::vector<ShortImage::IndexType> LoadPoints(const fs::path &path, const PointClass &pointClass, const Image &mask)
  {
    vexo::BaseData::Pointer data = vexo::LoadFirstObject(path.string(), pointClass.option);
    auto *points = dynamic_cast<vexo::PointSet *>(data.GetPointer());
    if (points == nullptr)
      throw vexo::ProgramFailure("The loaded data is not a point set", FileDetail(pointClass.option, path));
    std::vector<ShortImage::IndexType> indices;
    const vexo::BaseGeometry *geometry = mask.GetGeometry(0);
    for (auto it = points->Begin(0); it != points->End(0); ++it)
    {
      const vexo::Point3D continuous = geometry->WorldToIndex(it->second);
      ShortImage::IndexType index;
      for (unsigned int d = 0; d < 3; ++d)
      {
        // Half up means that 3.5 becomes 4 and -0.5 becomes 0, which is still inside; on an axis
        // of 16 voxels 15.4 gives 15, but 15.5 gives 16 and is refused.
        const double rounded = std::floor(continuous[d] + 0.5);
        // Written as a negated range test so that a NaN coordinate, for which both comparisons are
        // false, is refused as well. PlaceOne relies on this check, since SetPixel does not test
        // its index.
        if (!(rounded >= 0.0 && rounded < mask.GetDimension(static_cast<int>(d))))
          throw vexo::ProgramFailure("The point " + std::to_string(it->first) + " of the " + pointClass.name + " point set lies outside the image",
                                     FileDetail(pointClass.option, path));
        index[d] = static_cast<itk::IndexValueType>(rounded);
      }
      // Two points in one voxel both stay in the list, so they count as two points but give only
      // one training voxel.
      indices.push_back(index);
    }
    return indices;
  }

  template <class TFilter>
  void AppendOutputs(TFilter *filter, unsigned int count, std::vector<Image::Pointer> &stack)
  {
    // The outputs hold no computed pixels before the update, so it has to come before they are
    // taken over. `count` must not exceed the number of outputs the filter has.
    filter->Update();
    for (unsigned int k = 0; k < count; ++k)
      stack.push_back(vexo::AdoptItkImageMemory(filter->GetOutput(k), nullptr, nullptr, false));
  }

  /** The 18 feature images of the raw image and the class mask as loaded. */
  std::vector<Image::Pointer> FeatureStack(const Image::Pointer &raw, const Image::Pointer &mask)
  {
    // The order of the pushes fixes the column order of each feature matrix: 1 raw, 1 smoothed, 3
    // probabilities, 6 statistics, 3 Hessian, 3 tensor and 1 line mass image make 18.
    std::vector<Image::Pointer> stack{raw};
    Image::Pointer smoothed;
    CLUtil::GaussianFilter(raw, smoothed, 1.0);
    stack.push_back(smoothed);
    // The first element names the pair type, which lets the other two be plain braces. Each pair
    // is a mean and a deviation applied to the smoothed image, not to the raw one.
    for (const auto &[mean, deviation] : {std::pair{13.9, 8.3}, {59.0, 11.6}, {32.0, 5.6}})
    {
      Image::Pointer probability;
      CLUtil::ProbabilityMap(smoothed, mean, deviation, probability);
      stack.push_back(probability);
    }

    // The ITK filters below work on double pixels and a short mask, so both images are converted
    // once and shared by all four.
    DoubleImage::Pointer input;
    vexo::CastToItkImage(smoothed.GetPointer(), input);
    ShortImage::Pointer shortMask;
    vexo::CastToItkImage(mask.GetPointer(), shortMask);
    {
      auto statistics = evaluation::NeighborhoodStatisticsFilter::New();
      statistics->SetInput(input);
      statistics->SetRadius(1);
      statistics->SetImageMask(shortMask);
      AppendOutputs(statistics.GetPointer(), 6, stack);
    }
    {
      auto hessian = evaluation::HessianEigenvalueFilter::New();
      hessian->SetInput(input);
      hessian->SetImageMask(shortMask);
      hessian->SetSigma(3.0);
      AppendOutputs(hessian.GetPointer(), 3, stack);
    }
    {
      auto tensor = evaluation::StructureTensorEigenvalueFilter::New();
      tensor->SetInput(input);
      tensor->SetImageMask(shortMask);
      tensor->SetInnerScale(1.5);
      tensor->SetOuterScale(3.0);
      AppendOutputs(tensor.GetPointer(), 3, stack);
    }
    {
      auto lineMass = evaluation::LineMassFilter::New();
      lineMass->SetInput(input);
      lineMass->SetImageMask(shortMask);
      AppendOutputs(lineMass.GetPointer(), 1, stack);
    }
    return stack;
  }

  /** The feature values under `mask`, one column per feature image. */
  Eigen::MatrixXd FeatureMatrix(const std::vector<Image::Pointer> &stack, const Image::Pointer &mask, Eigen::Index rows)
  {
    // `rows` must be the number of values Transform yields under `mask`, because an Eigen column
    // cannot be resized by an assignment. The callers get it from CountVoxel on the same mask.
    Eigen::MatrixXd features(rows, static_cast<Eigen::Index>(stack.size()));
    for (std::size_t j = 0; j < stack.size(); ++j)
      features.col(static_cast<Eigen::Index>(j)) = CLUtil::Transform<double>(stack[j], mask);
    return features;
  }

  /** A uniform index below n from the C library's generator (rejection keeps it uniform). */
  std::size_t DrawBelow(std::size_t n)
  {
    // The cast comes before the addition because RAND_MAX + 1 can overflow an int.
    const unsigned long range = static_cast<unsigned long>(RAND_MAX) + 1;
    // The largest multiple of n that fits the range; draws from there on are repeated. With
    // RAND_MAX 32767 and n = 5, 32768 % 5 = 3 gives the limit 32765, so each remainder has 6553
    // draws. n must not be 0, and above the range the limit would be 0 and the loop would not end.
    const unsigned long limit = range - range % n;
    unsigned long draw = 0;
    do
      draw = static_cast<unsigned long>(std::rand());
    while (draw >= limit);
    return draw % n;
  }

  /** Shuffles the remaining points of a class and places the last one. */
  void PlaceOne(std::vector<ShortImage::IndexType> &remaining, short label, ShortImage *labelImage)
  {
    // A Fisher-Yates shuffle from the end: position i - 1 is swapped with one of 0 to i - 1,
    // itself included. One remaining point needs no draw.
    for (std::size_t i = remaining.size(); i > 1; --i)
      std::swap(remaining[i - 1], remaining[DrawBelow(i)]);
    // The list must not be empty, which placeRound checks before the call. A point in an already
    // labelled voxel overwrites the earlier label.
    labelImage->SetPixel(remaining.back(), label);
    remaining.pop_back();
  }

  /** The total Dice coefficient of all labels but 0 (2 J / (1 + J), J the summed intersections over the
   *  summed unions). */
  double Dice(const Image::Pointer &prediction, const ShortImage *reference)
  {
    // The overlap filter takes one image type for both inputs, so the prediction is converted to
    // short. As an example of the result, summed intersections of 6 over unions of 10 give J = 0.6
    // and a Dice of 1.2 / 1.6 = 0.75.
    ShortImage::Pointer source;
    vexo::CastToItkImage(prediction.GetPointer(), source);
    auto overlap = itk::LabelOverlapMeasuresImageFilter<ShortImage>::New();
    overlap->SetSourceImage(source);
    overlap->SetTargetImage(reference);
    overlap->Update();
    return overlap->GetDiceCoefficient();
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpOptions(parser);
    ParameterMap parsed;
    // A value here means that the program ends now with that exit code; otherwise `parsed` holds
    // the options.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const fs::path inputFolder(vexo::ReadValue<std::string>(parsed, "inputdir"));
    const fs::path outputFolder(vexo::ReadValue<std::string>(parsed, "outputdir"));
    // The inputs lie in the folder; a missing one is told with the first file not found.
    if (const vexo::FolderCheck check = vexo::CheckFolder(inputFolder.string()); !check.missing && !check.problem.empty())
      throw vexo::ProgramFailure("\"" + inputFolder.string() + "\" " + check.problem, "option \"inputdir\"");
    // Must live until Publish at the end of Run. An exception on the way leaves no results file
    // behind.
    vexo::StagedFiles outputs;
    const std::string resultsTarget = (outputFolder / ResultsFileName).string();
    // Opened before any input is loaded, so an unusable output folder ends the run before the long
    // computation.
    std::ofstream results(outputs.AddAnyName(resultsTarget));
    if (!results)
      throw vexo::ProgramFailure("The results file cannot be created", "file \"" + resultsTarget + "\"");

    // File options are names relative to the input folder; an absolute path replaces the folder,
    // as the path operator / defines.
    auto [raw, mask] = LoadProject(inputFolder / vexo::ReadValue<std::string>(parsed, "vexoprojectdata"));
    std::array<std::vector<ShortImage::IndexType>, 3> points;
    std::size_t total = 0;
    for (std::size_t c = 0; c < PointClasses.size(); ++c)
    {
      points[c] = LoadPoints(inputFolder / vexo::ReadValue<std::string>(parsed, PointClasses[c].option), PointClasses[c], *mask);
      total += points[c].size();
    }
    VEXO_PROGRAM_LOG << "Found #" << total << " points over all classes.";
    unsigned int maskVoxels = 0;
    CLUtil::CountVoxel(mask, maskVoxels);
    if (maskVoxels == 0)
      throw vexo::ProgramFailure("The class mask has no voxel above 0", "option \"vexoprojectdata\"");

    // Has to precede MergeLabels: `reference` is a second pointer to the mask's image, not a copy,
    // and the filters take the mask with its labels as loaded.
    const std::vector<Image::Pointer> stack = FeatureStack(raw, mask);
    Image::Pointer reference = mask;
    CLUtil::MergeLabels(reference, ClassTable);
    ShortImage::Pointer referenceShort;
    vexo::CastToItkImage(reference.GetPointer(), referenceShort);
    // Only supplies an image of the reference's size and geometry; its values are cleared before
    // their first use.
    ShortImage::Pointer labelImage;
    vexo::CastToItkImage(reference.GetPointer(), labelImage);

    unsigned int referenceVoxels = 0;
    CLUtil::CountVoxel(reference, referenceVoxels);
    // Computed once, since the reference stays the same through all repetitions and each step
    // predicts the same voxels.
    const Eigen::MatrixXd allFeatures = FeatureMatrix(stack, reference, referenceVoxels);

    for (int repetition = 0; repetition < Repetitions; ++repetition)
    {
      // A fresh copy, because PlaceOne removes the points it places.
      std::array<std::vector<ShortImage::IndexType>, 3> remaining = points;
      labelImage->FillBuffer(0);
      // Places one point of each class that still has some, so a class with few points drops out
      // while the others go on.
      const auto placeRound = [&] {
        for (std::size_t c = 0; c < remaining.size(); ++c)
          if (!remaining[c].empty())
            PlaceOne(remaining[c], PointClasses[c].label, labelImage);
      };
      const auto anyLeft = [&] { return !remaining[0].empty() || !remaining[1].empty() || !remaining[2].empty(); };
      placeRound();
      std::ostringstream line;
      // The classic locale writes a decimal point, which keeps the comma free as the separator.
      line.imbue(std::locale::classic());
      // Trains before placing the next round, so the state with all points placed is never trained
      // on. With 5, 3 and 1 points the steps have 3, 5, 7 and 8 points, and the ninth ends the
      // loop.
      while (anyLeft())
      {
        Image::Pointer placed;
        vexo::ItkImageToVexoImage(labelImage.GetPointer(), placed);
        unsigned int rows = 0;
        CLUtil::CountVoxel(placed, rows);
        auto classifier = vexo::VigraRandomForestClassifier::New();
        classifier->SetTreeCount(StepTrees);
        classifier->SetSamplesPerTree(StepSamplesPerTree);
        // Features and labels are both read under `placed`, so row i of the matrix belongs to
        // label i.
        classifier->Train(FeatureMatrix(stack, placed, rows), CLUtil::Transform<int>(placed, placed));
        // The predictions come in the row order of allFeatures, so they must be put back under the
        // same `reference` it was read with.
        const Image::Pointer prediction = CLUtil::Transform<int>(classifier->Predict(allFeatures), reference);
        const double dice = Dice(prediction, referenceShort);
        // Counts points, not voxels, so it can exceed `rows` when points share a voxel.
        const std::size_t placedCount = total - remaining[0].size() - remaining[1].size() - remaining[2].size();
        VEXO_PROGRAM_LOG << "DICE (" << placedCount << "): " << dice;
        line << dice << ",";
        placeRound();
      }
      // A repetition without any training step still writes its line, which is then empty.
      results << line.str() << "\n";
    }
    // Closing flushes the buffer, so a write error may show only here; the check and the
    // publishing have to follow it.
    results.close();
    if (!results)
      throw vexo::ProgramFailure("The results file could not be written", "file \"" + resultsTarget + "\"");
    outputs.Publish();
    return 0;
  }
} // namespace

// A ProgramFailure thrown in Run ends as a message on the error stream and exit code 1.
int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
