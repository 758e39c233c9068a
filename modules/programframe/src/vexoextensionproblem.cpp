// The probe of an output extension: a one-voxel image saved into a temporary folder. Kept apart from
// the rest of the frame because it instantiates the pixel-type dispatch.

#include "vexoprogramframe.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexoimage.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagecast.h"
#include "vexoioutil.h"

namespace vexo
{
  namespace
  {
    namespace fs = std::filesystem;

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
          const fs::path candidate = fs::temp_directory_path() / ("vexo-extension-probe-" + std::to_string(random()));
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
      ScratchFolder(const ScratchFolder &) = delete;
      ScratchFolder &operator=(const ScratchFolder &) = delete;
      const fs::path &Path() const { return m_Path; }

    private:
      fs::path m_Path;
    };
  } // namespace

  namespace
  {
    /** Why a one-voxel image of the input's pixel type and dimension (and a double one with
     *  `doubleImages`) cannot be saved as `fileName` in a temporary folder; empty when it can. */
    std::string ProbeProblem(const Image *input, const std::string &fileName, bool doubleImages)
    {
      ScratchFolder scratch;
      const std::string probePath = (scratch.Path() / fileName).string();
      std::string problem;
      AccessByItk(input, [&](auto *typed) {
        using ImageType = std::remove_pointer_t<decltype(typed)>;
        auto trySave = [&](auto pixelTag) {
          using ProbeType = itk::Image<decltype(pixelTag), ImageType::ImageDimension>;
          auto probe = ProbeType::New();
          typename ProbeType::SizeType size;
          size.Fill(1);
          probe->SetRegions(size);
          probe->Allocate(true);
          Image::Pointer image;
          ItkImageToVexoImage(probe.GetPointer(), image);
          try
          {
            IOUtil::Save(image.GetPointer(), probePath);
          }
          catch (const std::exception &error)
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

    /** "a point set" for PointSet data: the class name in lower-case words, with its article. */
    std::string KindOf(const BaseData &data)
    {
      std::string words;
      for (const char c : std::string(data.GetNameOfClass()))
      {
        if (std::isupper(static_cast<unsigned char>(c)) && !words.empty())
          words += ' ';
        words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      const bool vowel = !words.empty() && std::string("aeiou").find(words.front()) != std::string::npos;
      return (vowel ? "an " : "a ") + words;
    }
  } // namespace

  std::string ExtensionProblem(const Image *input, const std::string &extension, bool doubleImages)
  {
    const std::string problem = ProbeProblem(input, "probe" + extension, doubleImages);
    return problem.empty() ? problem : ExtensionProblemPrefix + extension + "\": " + problem;
  }

  Image::Pointer OneVoxelImage(itk::IOComponentEnum component, unsigned int dimension)
  {
    auto image = Image::New();
    const std::vector<unsigned int> sizes(dimension, 1);
    image->InitializeLayout(MakePixelType(component, itk::IOPixelEnum::SCALAR, 1), dimension, sizes.data());
    return image;
  }

  void RequireImageExtension(const std::string &extension)
  {
    RequireWritableExtension(OneVoxelImage(itk::IOComponentEnum::UCHAR, 2), extension, false);
  }

  std::string SaveProblem(const BaseData *data, const std::string &target)
  {
    const std::string prefix = "Cannot write \"" + target + "\": ";
    if (data == nullptr)
      return prefix + "there is no data";
    std::string reason;
    const auto *image = dynamic_cast<const Image *>(data);
    try
    {
      if (image != nullptr)
        reason = ProbeProblem(image, fs::path(target).filename().string(), false);
    }
    catch (const AccessByItkException &)
    {
      image = nullptr; // outside the dispatch: the writers are asked below
    }
    if (image == nullptr)
      reason = IOUtil::WriterProblem(data, target);
    if (reason.empty())
      return reason;
    std::string extension = IOUtil::WriterExtension(target);
    if (extension.empty())
      extension = fs::path(target).extension().string();
    const std::string cannot = KindOf(*data) + (extension.empty() ? " cannot be written to a file without an extension" : " cannot be written as " + extension);
    // Images tell the writer's reason (a pixel type the format does not hold); other kinds have no writer.
    return prefix + cannot + (image != nullptr ? " (" + reason + ")" : std::string());
  }
} // namespace vexo
