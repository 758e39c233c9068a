// VexoCLVoxelFeatures: voxel-wise feature images of one image (Gaussian, difference of Gaussians,
// Laplacian of Gaussian, Hessian eigenvalues, local histograms, local statistics), one file each.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <itkMultiThreaderBase.h>

#include "quolog.h"
#include "usmoduleinitialization.h"
#include "vexocommandlineparser.h"
#include "vexoimage.h"
#include "vexoimageaccessbyitk.h"
#include "vexophysicalmemory.h"
#include "vexoprogramframe.h"
#include "voxelfeaturecomputations.h"
#include "voxelfeatureoptions.h"

US_INITIALIZE_MODULE("main")

namespace
{
  using ImageList = std::vector<vexo::Image::Pointer>;

  // The options that count as features. Run copies only these from the parsed arguments, so an
  // option left out here would be neither checked nor planned nor computed. The order has no
  // effect, since the texts end up in a sorted map.
  const char* const FeatureOptions[] = {VoxelFeatureOption::LocalHistogram,      VoxelFeatureOption::BinnedLocalHistogram,
                                        VoxelFeatureOption::LocalStatistic,      VoxelFeatureOption::Gaussian,
                                        VoxelFeatureOption::DifferenceOfGaussian, VoxelFeatureOption::LaplacianOfGaussian,
                                        VoxelFeatureOption::HessianOfGaussian};

  // Registers the arguments under the same constants that Run uses to look them up. The last
  // argument tells whether an option may be left out: Run reads the two registered with false
  // through at() without testing for them, and tests the others with count(). The feature options
  // are taken as strings because each holds a list that SplitOptionValues cuts up later.
  void SetUpParser(vexoCommandLineParser& parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Global Image Feature calculator", "Classification Tools",
                               "Calculates different global statistics for a given segmentation / image combination"});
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
  }

  // Calls the computation with the image as a pointer to its concrete ITK type. Callers pass a
  // lambda with an auto* parameter, so that one body is compiled for each type. Nothing is
  // returned, so a computation hands back its result through a variable captured by reference.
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
      // The map is walked by option name, which need not be the order in which Run computes. That
      // is harmless, since the names are kept per option and only their order within an option
      // counts.
      for (const auto& [option, text] : texts)
      {
        for (const std::string& name : OutputFileNames(option, text, prefix, extension, dimension))
        {
          try
          {
            // Add comes first, so that a refused name is not recorded and m_Files gets an entry
            // only for an option with at least one accepted name; Empty relies on this.
            m_Output.Add(name);
            m_Files[option].push_back(name);
          }
          catch (const vexo::Exception& error)
          {
            // Collected instead of passed on, so that one run reports the problems of every name.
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
      // Position of the option's first unused name; it starts at 0 when the map creates the entry.
      // With "gaussian" set to "1;2.5", the first call takes name 0 and leaves 1 here, and the
      // second call takes name 1.
      std::size_t& next = m_Next[option];
      // The subtraction cannot wrap, because next only grows by amounts that have passed this
      // test. An option that was never planned has an empty list and fails here as soon as it
      // brings an image.
      if (images.size() > files.size() - next)
        throw std::logic_error("\"" + option + "\" gave more results than it has file names");
      const std::vector<std::string> paths(files.begin() + next, files.begin() + next + images.size());
      next += images.size();

      // One slot per image, so that each thread writes to an element of its own and no lock is
      // needed.
      std::vector<std::exception_ptr> failures(images.size());
      // Hands out the image indices: the atomic increment gives each index to exactly one thread.
      std::atomic<std::size_t> nextJob{0};
      std::atomic<bool> failed{false};
      auto work = [&]() {
        // After a failure the loop keeps taking indices but writes no more files, so the images
        // still waiting are dropped quickly.
        for (std::size_t job; (job = nextJob++) < images.size();)
        {
          if (!failed)
          {
            // An exception that left a helper thread's function would end the whole program, so it
            // is stored here and thrown again by the calling thread.
            try
            {
              m_Output.Save(images[job].GetPointer(), paths[job]);
            }
            catch (...)
            {
              failures[job] = std::current_exception();
              failed = true;
            }
          }
          // Drops this list's reference also for images that failed or were skipped, so that
          // memory can shrink while other files are still being written.
          images[job] = nullptr;
        }
      };
      // No more threads than images, and at least one when there is an image, even if ITK reported
      // 0. With 11 histogram images and a default of 8 this gives 8 threads; a single Gaussian
      // image gives 1 and starts no helper.
      const std::size_t threads =
        std::min<std::size_t>(images.size(), std::max<itk::ThreadIdType>(1, itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()));
      std::vector<std::thread> helpers;
      // Counts from 1 because the calling thread is itself one of the workers.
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
      // Since the calling thread takes jobs too, all images are handled even when no helper could
      // be started.
      work();
      // The helpers use local variables of this function by reference, so they must have ended
      // before it returns or throws. Joining also makes their entries in failures visible to this
      // thread.
      for (std::thread& helper : helpers)
        helper.join();
      for (const std::exception_ptr& failure : failures)
      {
        if (failure)
          std::rethrow_exception(failure);
      }
    }

    // True when no option yields a file, for instance when a histogram option has too few values.
    // Meant to be asked after Plan and before Save, whose lookup can add an empty entry.
    bool Empty() const { return m_Files.empty(); }

    void Publish() { m_Output.Publish(); }

  private:
    vexo::StagedFiles m_Output;
    // The accepted names of each option, in the order in which Save uses them up.
    std::map<std::string, std::vector<std::string>> m_Files;
    // For each option, how many of its names earlier calls of Save have used.
    std::map<std::string, std::size_t> m_Next;
  };

  // Runs the program in a fixed order: parse, check, plan the files, compute one option after the
  // other, publish. The option blocks rely on the checks before them, so they convert and index
  // the values without testing them again.
  int Run(int argc, char* argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    // A help request prints the parser's help text, which lists the options; nothing is loaded.
    ParameterMap parsed;
    // Tests whether an exit code is present, not what it is, so a code of 0 also ends the run
    // here.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const std::string inputPath = parsed.at(VoxelFeatureOption::Image).ToString();
    const std::string prefix = parsed.at(VoxelFeatureOption::Output).ToString();
    std::string extension = ".nii.gz";
    if (parsed.count(VoxelFeatureOption::Extension))
      extension = parsed.at(VoxelFeatureOption::Extension).ToString();

    // Everything is checked before the first computation, so that a run that cannot finish fails
    // before it has written anything; an extension that no image writer takes, before the image is
    // read.
    std::map<std::string, std::string> texts;
    for (const char* option : FeatureOptions)
    {
      if (parsed.count(option))
        texts[option] = parsed.at(option).ToString();
    }
    // Without a feature option no image is written, so the extension does not matter then.
    if (!texts.empty())
      vexo::RequireImageExtension(extension);
    const vexo::Image::Pointer image = vexo::LoadImage(inputPath, VoxelFeatureOption::Image);
    // One entry per axis, copied from the image's array of dimensions.
    const std::vector<unsigned int> sizes(image->GetDimensions(), image->GetDimensions() + image->GetDimension());
    // Has to come first: the later checks and the planning parse the same texts again, and a piece
    // that is no number would make them throw instead of adding to the list. The bin count is also
    // converted to an integer later, which needs the range tested here.
    std::vector<std::string> problems = CheckFeatureOptionValues(texts);
    Outputs outputs;
    if (problems.empty())
    {
      problems = CheckFeatureOptionsForImage(texts, sizes, image->GetPixelType(0).GetSize(), vexo::PhysicalMemory());
      // Planned only once the memory check has passed, because a name is built for each bin and a
      // huge bin count would otherwise fill memory with names.
      if (problems.empty())
        outputs.Plan(texts, prefix, extension, image->GetDimension(), problems);
      if (problems.empty() && !outputs.Empty())
      {
        const std::string problem = vexo::ExtensionProblem(image.GetPointer(), extension, texts.count(VoxelFeatureOption::HessianOfGaussian) > 0);
        if (!problem.empty())
          problems.push_back(problem);
      }
    }
    if (!problems.empty())
    {
      // Prints every problem found at this stage, so that several wrong values can be corrected in
      // one go.
      for (const std::string& problem : problems)
        std::cerr << "Error: " << problem << std::endl;
      return EXIT_FAILURE;
    }

    VEXO_PROGRAM_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::LocalHistogram))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::LocalHistogram], ';');
      // Too few values skip the option without failing the run. OutputFileNames gives no names in
      // the same case, so plan and computation agree.
      if (values.size() < 2)
        VEXO_PROGRAM_LOG << "Missing Delta and Offset for Local Histogram";
      else
      {
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeLocalHistogramImages(typed, images, values[0], values[1]); });
        // Moving the list leaves no second reference here, so Save can release each image once its
        // file is written.
        outputs.Save(VoxelFeatureOption::LocalHistogram, std::move(images));
      }
    }

    VEXO_PROGRAM_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::BinnedLocalHistogram))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::BinnedLocalHistogram], ';');
      // Needs three values, the third being the bin count; with fewer, no file was planned either.
      if (values.size() < 3)
        VEXO_PROGRAM_LOG << "Missing Delta and Offset for Local Histogram";
      else
      {
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeBinnedLocalHistogramImages(typed, images, values); });
        outputs.Save(VoxelFeatureOption::BinnedLocalHistogram, std::move(images));
      }
    }

    VEXO_PROGRAM_LOG << "Check for Local Histogram...";
    if (texts.count(VoxelFeatureOption::LocalStatistic))
    {
      const std::vector<double> values = SplitOptionValues(texts[VoxelFeatureOption::LocalStatistic], ';');
      if (values.empty())
        VEXO_PROGRAM_LOG << "Missing Rage";
      // One round per radius, each saving its own group of images, which matches the planned
      // order: all statistics of the first value, then those of the second.
      for (double value : values)
      {
        // Cuts toward zero like the check and the file names do, so 2.9 computes radius 2 and -0.5
        // computes radius 0. The check has already confined the result to the filter's range, so
        // the cast cannot overflow.
        const int size = static_cast<int>(value);
        // Limits the radius to what the image can use: 30 on an image of 8 x 8 x 8 becomes 7.
        const int radius = LocalStatisticRadius(size, sizes);
        if (radius != size)
          QUOLOG_WARN << "The radius " << size << " of \"local-statistic\" reaches past the image on every side; it is computed with the radius "
                      << radius << ", whose window already covers the image (files keep the name of " << size << ")";
        ImageList images;
        Dispatch(image, [&](auto* typed) { ComputeLocalStatisticImages(typed, images, radius); });
        outputs.Save(VoxelFeatureOption::LocalStatistic, std::move(images));
      }
    }

    VEXO_PROGRAM_LOG << "Check for Gaussian...";
    if (texts.count(VoxelFeatureOption::Gaussian))
    {
      VEXO_PROGRAM_LOG << "Calculate Gaussian... " << texts[VoxelFeatureOption::Gaussian];
      // Each value is computed and saved before the next one starts, so only one result image of
      // this option is held at a time.
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::Gaussian], ';'))
      {
        VEXO_PROGRAM_LOG << "Gaussian with sigma: " << value;
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeGaussianImage(typed, value, output); });
        VEXO_PROGRAM_LOG << "Write output:";
        // A list of one image, which Save writes on the calling thread and pairs with the next
        // unused name.
        outputs.Save(VoxelFeatureOption::Gaussian, {std::move(output)});
      }
    }

    VEXO_PROGRAM_LOG << "Check for DoG...";
    if (texts.count(VoxelFeatureOption::DifferenceOfGaussian))
    {
      VEXO_PROGRAM_LOG << "Calculate Difference of Gaussian... " << texts[VoxelFeatureOption::DifferenceOfGaussian];
      // Values are taken in the order typed, which is also the order of the planned names.
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::DifferenceOfGaussian], ';'))
      {
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeDifferenceOfGaussianImage(typed, value, output); });
        outputs.Save(VoxelFeatureOption::DifferenceOfGaussian, {std::move(output)});
      }
    }

    VEXO_PROGRAM_LOG << "Check for LoG...";
    if (texts.count(VoxelFeatureOption::LaplacianOfGaussian))
    {
      VEXO_PROGRAM_LOG << "Calculate LoG... " << texts[VoxelFeatureOption::LaplacianOfGaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::LaplacianOfGaussian], ';'))
      {
        vexo::Image::Pointer output;
        Dispatch(image, [&](auto* typed) { ComputeLaplacianOfGaussianImage(typed, value, output); });
        outputs.Save(VoxelFeatureOption::LaplacianOfGaussian, {std::move(output)});
      }
    }

    VEXO_PROGRAM_LOG << "Check for HoG...";
    if (texts.count(VoxelFeatureOption::HessianOfGaussian))
    {
      VEXO_PROGRAM_LOG << "Calculate HoG... " << texts[VoxelFeatureOption::HessianOfGaussian];
      for (double value : SplitOptionValues(texts[VoxelFeatureOption::HessianOfGaussian], ';'))
      {
        // Three images are created whatever the dimension is, since the computation is compiled
        // for each image type and takes the same list.
        ImageList images{vexo::Image::New(), vexo::Image::New(), vexo::Image::New()};
        Dispatch(image, [&](auto* typed) { ComputeHessianEigenvalueImages(typed, value, images); });
        // Keeps one image per axis. For a 2D image the third is dropped, leaving the two that the
        // names with hog0 and hog1 were planned for; without this Save would be given more images
        // than names.
        images.resize(image->GetDimension());
        outputs.Save(VoxelFeatureOption::HessianOfGaussian, std::move(images));
      }
    }

    // The log is part of the run's output: Publish fails the run when it did not reach standard output.
    outputs.Publish();
    // Also reached when no feature option was given: the image is then loaded and only the log is
    // written.
    return EXIT_SUCCESS;
  }
} // namespace

int main(int argc, char* argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
