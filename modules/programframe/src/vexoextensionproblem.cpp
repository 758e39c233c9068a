// The probe of an output extension: a one-voxel image saved into a temporary folder. Kept apart from
// the rest of the frame because it instantiates the pixel-type dispatch.

#include "vexoprogramframe.h"

#include <exception>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>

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

  std::string ExtensionProblem(const Image *input, const std::string &extension, bool doubleImages)
  {
    ScratchFolder scratch;
    const std::string probePath = (scratch.Path() / "probe").string() + extension;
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
    return problem.empty() ? problem : ExtensionProblemPrefix + extension + "\": " + problem;
  }
} // namespace vexo
