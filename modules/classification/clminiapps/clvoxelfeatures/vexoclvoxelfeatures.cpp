// VexoCLVoxelFeatures: voxel-wise feature images of one image (Gaussian, difference of Gaussians,
// Laplacian of Gaussian, Hessian eigenvalues, local histograms, local statistics), one file each.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include <itkMultiThreaderBase.h>

#include "quolog.h"
#include "usmoduleinitialization.h"
#include "vexocommandlineparser.h"
#include "vexoimage.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagecast.h"
#include "vexoioutil.h"
#include "vexophysicalmemory.h"
#include "vexostagedoutput.h"
#include "voxelfeaturecomputations.h"
#include "voxelfeatureoptions.h"

US_INITIALIZE_MODULE("main")

#define VOXEL_FEATURES_LOG quolog::PseudoStream(0, __FILE__, __LINE__, "main")

namespace
{
  namespace fs = std::filesystem;
  using ImageList = std::vector<vexo::Image::Pointer>;

  const char* const FeatureOptions[] = {VoxelFeatureOption::LocalHistogram,      VoxelFeatureOption::BinnedLocalHistogram,
                                        VoxelFeatureOption::LocalStatistic,      VoxelFeatureOption::Gaussian,
                                        VoxelFeatureOption::DifferenceOfGaussian, VoxelFeatureOption::LaplacianOfGaussian,
                                        VoxelFeatureOption::HessianOfGaussian};

  void SetUpParser(vexoCommandLineParser& parser)
  {
    using P = vexoCommandLineParser;
    parser.setArgumentPrefix("--", "-");
    parser.addArgument(VoxelFeatureOption::Image, "i", P::InputImage, "Input Image", "Path to the input VTK polydata", us::Any(), false);
    parser.addArgument(VoxelFeatureOption::Output, "o", P::OutputFile, "Output text file",
                       "Target file. The output statistic is appended to this file.", us::Any(), false);
    parser.addArgument(VoxelFeatureOption::Extension, "e", P::OutputFile, "Extension", "File extension. Default is .nii.gz", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::Gaussian, "g", P::String, "Gaussian Filtering of the input images",
                       "Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::DifferenceOfGaussian, "dog", P::String, "Difference of Gaussian Filtering of the input images",
                       "Difference of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::LaplacianOfGaussian, "log", P::String, "Laplacian of Gaussian Filtering",
                       "Laplacian of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::HessianOfGaussian, "hog", P::String, "Hessian of Gaussian Filtering",
                       "Hessian of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::LocalHistogram, "lh", P::String, "Local Histograms",
                       "Calculate the local histogram based feature. Specify Offset and Delta, for exampel -3;0.6 ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::BinnedLocalHistogram, "lh2", P::String, "Local Histograms",
                       "Calculate the local histogram based feature. Specify Minimum;Maximum;Bins, for exampel -3;3;6 ", us::Any(), true);
    parser.addArgument(VoxelFeatureOption::LocalStatistic, "ls", P::String, "Local Histograms",
                       "Calculate the local histogram based feature. Specify Offset and Delta, for exampel -3;0.6 ", us::Any(), true);
    parser.setCategory("Classification Tools");
    parser.setTitle("Global Image Feature calculator");
    parser.setDescription("Calculates different global statistics for a given segmentation / image combination");
    parser.setContributor("QUO");
  }

  /** A fresh, empty folder under the system's temporary folder, removed with the object. */
  class ScratchFolder
  {
  public:
    ScratchFolder()
    {
      std::random_device seed;
      std::mt19937_64 random(seed());
      for (int attempt = 0; attempt < 100; ++attempt)
      {
        const fs::path candidate = fs::temp_directory_path() / ("vexo-voxelfeatures-" + std::to_string(random()));
        if (fs::create_directory(candidate))
        {
          m_Path = candidate;
          return;
        }
      }
      throw std::runtime_error("Cannot create a temporary folder in " + fs::temp_directory_path().string());
    }
    ~ScratchFolder()
    {
      std::error_code ignored;
      fs::remove_all(m_Path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return m_Path; }

  private:
    fs::path m_Path;
  };

  /** Empty when a one-voxel image of the input's pixel type (and a double one for the Hessian
   * images) can be saved with the extension; otherwise the reason. Unsupported images raise the
   * dispatch's exception here, before anything is written. */
  std::string ExtensionProblem(const vexo::Image* input, const std::string& extension, bool doubleImages)
  {
    ScratchFolder scratch;
    const std::string probePath = (scratch.Path() / "probe").string() + extension;
    std::string problem;
    vexo::AccessByItk(input, [&](auto* typed) {
      using ImageType = std::remove_pointer_t<decltype(typed)>;
      auto trySave = [&](auto pixelTag) {
        using ProbeType = itk::Image<decltype(pixelTag), ImageType::ImageDimension>;
        auto probe = ProbeType::New();
        typename ProbeType::SizeType size;
        size.Fill(1);
        probe->SetRegions(size);
        probe->Allocate(true);
        vexo::Image::Pointer image;
        vexo::ItkImageToVexoImage(probe.GetPointer(), image);
        try
        {
          vexo::IOUtil::Save(image.GetPointer(), probePath);
        }
        catch (const std::exception& error)
        {
          // The reason matters, not the name of the probe file.
          std::string reason = error.what();
          const std::string afterPath = probePath + "\": ";
          const std::string quotedPath = "\"" + probePath + "\"";
          if (const auto at = reason.find(afterPath); at != std::string::npos)
            reason = reason.substr(at + afterPath.size());
          else if (const auto quoted = reason.find(quotedPath); quoted != std::string::npos)
            reason.replace(quoted, quotedPath.size(), "a test image");
          if (problem.empty())
            problem = reason;
        }
      };
      trySave(typename ImageType::PixelType());
      if (doubleImages)
        trySave(double());
    });
    return problem;
  }

  template <class F>
  void Dispatch(const vexo::Image::Pointer& image, F&& computation)
  {
    vexo::AccessByItk(static_cast<const vexo::Image*>(image.GetPointer()), std::forward<F>(computation));
  }

  /** The results of the run, planned option by option before the first computation: each is
   * written into the staging folder inside the output folder, and all are published together once
   * the last one is written. */
  class Outputs
  {
  public:
    /** Registers the files of every option; the problems (names too long, a name written twice, an
     * output folder that takes no files) are added to `problems`. */
    void Plan(const std::map<std::string, std::string>& texts,
              const std::string& prefix,
              const std::string& extension,
              unsigned int dimension,
              std::vector<std::string>& problems)
    {
      for (const auto& [option, text] : texts)
      {
        for (const std::string& name : OutputFileNames(option, text, prefix, extension, dimension))
        {
          try
          {
            m_Files[option].push_back(m_Output.Add(name));
          }
          catch (const vexo::Exception& error)
          {
            problems.push_back(error.GetDescription());
          }
        }
      }
    }

    /** Writes the next results of the option, in the order of OutputFileNames, several files at once
     * on up to as many threads as the filters use; each image is released as soon as its file is
     * written. Returns once every file is written; when some could not be, throws the failure of the
     * first of them in that order (files after a failure may be left unwritten: the run fails and
     * the staged files are removed anyway). */
    void Save(const std::string& option, ImageList images)
    {
      const std::vector<std::string>& files = m_Files[option];
      std::size_t& next = m_Next[option];
      if (images.size() > files.size() - next)
        throw std::logic_error("\"" + option + "\" gave more results than it has file names");
      const std::vector<std::string> paths(files.begin() + next, files.begin() + next + images.size());
      next += images.size();

      std::vector<std::exception_ptr> failures(images.size());
      std::atomic<std::size_t> nextJob{0};
      std::atomic<bool> failed{false};
      auto work = [&]() {
        for (std::size_t job; (job = nextJob++) < images.size();)
        {
          if (!failed)
          {
            try
            {
              vexo::IOUtil::Save(images[job].GetPointer(), paths[job]);
            }
            catch (...)
            {
              failures[job] = std::current_exception();
              failed = true;
            }
          }
          images[job] = nullptr;
        }
      };
      const std::size_t threads =
        std::min<std::size_t>(images.size(), std::max<itk::ThreadIdType>(1, itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()));
      std::vector<std::thread> helpers;
      for (std::size_t t = 1; t < threads; ++t)
      {
        try
        {
          helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
          break; // fewer threads share the files
        }
      }
      work();
      for (std::thread& helper : helpers)
        helper.join();
      for (const std::exception_ptr& failure : failures)
      {
        if (failure)
          std::rethrow_exception(failure);
      }
    }

    bool Empty() const { return m_Files.empty(); }

    void Publish() { m_Output.Publish(); }

  private:
    vexo::StagedOutput m_Output;
    std::map<std::string, std::vector<std::string>> m_Files;
    std::map<std::string, std::size_t> m_Next;
  };

  int Run(int argc, char* argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    const ParameterMap parsed = parser.parseArguments(argc, argv);
    if (parsed.empty())
      return EXIT_FAILURE;
    if (parsed.count("help") || parsed.count("h"))
      return EXIT_SUCCESS;

    const std::string inputPath = parsed.at(VoxelFeatureOption::Image).ToString();
    vexo::Image::Pointer image;
    {
      const std::vector<vexo::BaseData::Pointer> loaded = vexo::IOUtil::Load(inputPath);
      if (!loaded.empty())
        image = dynamic_cast<vexo::Image*>(loaded.front().GetPointer());
    }
    if (image.IsNull())
      throw std::runtime_error("The input file \"" + inputPath + "\" holds no image");

    const std::string prefix = parsed.at(VoxelFeatureOption::Output).ToString();
    std::string extension = ".nii.gz";
    if (parsed.count(VoxelFeatureOption::Extension))
      extension = parsed.at(VoxelFeatureOption::Extension).ToString();

    // Everything is checked before the first computation, so that a run that cannot finish fails
    // before it has written anything.
    std::map<std::string, std::string> texts;
    for (const char* option : FeatureOptions)
    {
      if (parsed.count(option))
        texts[option] = parsed.at(option).ToString();
    }
    const std::vector<unsigned int> sizes(image->GetDimensions(), image->GetDimensions() + image->GetDimension());
    std::vector<std::string> problems = CheckFeatureOptionValues(texts);
    Outputs outputs;
    if (problems.empty())
    {
      problems = CheckFeatureOptionsForImage(texts, sizes, image->GetPixelType(0).GetSize(), vexo::PhysicalMemory());
      if (problems.empty())
        outputs.Plan(texts, prefix, extension, image->GetDimension(), problems);
      if (problems.empty() && !outputs.Empty())
      {
        const std::string reason = ExtensionProblem(image.GetPointer(), extension, texts.count(VoxelFeatureOption::HessianOfGaussian) > 0);
        if (!reason.empty())
          problems.push_back("Cannot write images with the extension \"" + extension + "\": " + reason);
      }
    }
    if (!problems.empty())
    {
      for (const std::string& problem : problems)
        std::cerr << "Error: " << problem << std::endl;
      return EXIT_FAILURE;
    }

    VOXEL_FEATURES_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::LocalHistogram))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::LocalHistogram], ';');
      if (values.size() < 2)
        VOXEL_FEATURES_LOG << "Missing Delta and Offset for Local Histogram";
      else
      {
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeLocalHistogramImages(typed, images, values[0], values[1]); });
        outputs.Save(VoxelFeatureOption::LocalHistogram, std::move(images));
      }
    }

    VOXEL_FEATURES_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::BinnedLocalHistogram))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::BinnedLocalHistogram], ';');
      if (values.size() < 3)
        VOXEL_FEATURES_LOG << "Missing Delta and Offset for Local Histogram";
      else
      {
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeBinnedLocalHistogramImages(typed, images, values); });
        outputs.Save(VoxelFeatureOption::BinnedLocalHistogram, std::move(images));
      }
    }

    VOXEL_FEATURES_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::LocalStatistic))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::LocalStatistic], ';');
      if (values.empty())
        VOXEL_FEATURES_LOG << "Missing Rage";
      for (double value : values)
      {
        const int size = static_cast<int>(value);
        const int radius = LocalStatisticRadius(size, sizes);
        if (radius != size)
          QUOLOG_WARN << "The radius " << size << " of \"local-statistic\" reaches past the image on every side; it is computed with the radius "
                      << radius << ", whose window already covers the image (files keep the name of " << size << ")";
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeLocalStatisticImages(typed, images, radius); });
        outputs.Save(VoxelFeatureOption::LocalStatistic, std::move(images));
      }
    }

    VOXEL_FEATURES_LOG << "Check for Gaussian...";
    if (texts.count(VoxelFeatureOption::Gaussian))
    {
      VOXEL_FEATURES_LOG << "Calculate Gaussian... " << texts[VoxelFeatureOption::Gaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::Gaussian], ';'))
      {
        VOXEL_FEATURES_LOG << "Gaussian with sigma: " << value;
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeGaussianImage(typed, value, output); });
        VOXEL_FEATURES_LOG << "Write output:";
        outputs.Save(VoxelFeatureOption::Gaussian, {std::move(output)});
      }
    }

    VOXEL_FEATURES_LOG << "Check for DoG...";
    if (texts.count(VoxelFeatureOption::DifferenceOfGaussian))
    {
      VOXEL_FEATURES_LOG << "Calculate Difference of Gaussian... " << texts[VoxelFeatureOption::DifferenceOfGaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::DifferenceOfGaussian], ';'))
      {
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeDifferenceOfGaussianImage(typed, value, output); });
        outputs.Save(VoxelFeatureOption::DifferenceOfGaussian, {std::move(output)});
      }
    }

    VOXEL_FEATURES_LOG << "Check for LoG...";
    if (texts.count(VoxelFeatureOption::LaplacianOfGaussian))
    {
      VOXEL_FEATURES_LOG << "Calculate LoG... " << texts[VoxelFeatureOption::LaplacianOfGaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::LaplacianOfGaussian], ';'))
      {
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeLaplacianOfGaussianImage(typed, value, output); });
        outputs.Save(VoxelFeatureOption::LaplacianOfGaussian, {std::move(output)});
      }
    }

    VOXEL_FEATURES_LOG << "Check for HoG...";
    if (texts.count(VoxelFeatureOption::HessianOfGaussian))
    {
      VOXEL_FEATURES_LOG << "Calculate HoG... " << texts[VoxelFeatureOption::HessianOfGaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::HessianOfGaussian], ';'))
      {
        ImageList images{vexo::Image::New(), vexo::Image::New(), vexo::Image::New()};
        Dispatch(image, [&](auto* typed) { ComputeHessianEigenvalueImages(typed, value, images); });
        images.resize(image->GetDimension());
        outputs.Save(VoxelFeatureOption::HessianOfGaussian, std::move(images));
      }
    }

    // The log is part of the run's output: a log that did not reach standard output fails the run
    // before the results are published.
    std::cout.flush();
    if (!std::cout)
      throw std::runtime_error("The log could not be written to standard output");
    outputs.Publish();
    return EXIT_SUCCESS;
  }
} // namespace

int main(int argc, char* argv[])
{
  try
  {
    return Run(argc, argv);
  }
  catch (const std::exception& error)
  {
    std::cerr << "Error: " << error.what() << std::endl;
  }
  catch (...)
  {
    std::cerr << "Error: unknown exception" << std::endl;
  }
  return EXIT_FAILURE;
}
