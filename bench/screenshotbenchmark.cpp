// VexoCLScreenshot against its yardstick, the PNG encoding of the same pictures.
//
// Writes a 256 x 256 x 64 short volume and two binary masks (NRRD) into a scratch folder, then:
// - runs VexoCLScreenshot on the three (64 pictures of 1536 x 1536) as a user runs it, a whole
//   process each time, and takes its wall time and peak resident memory;
// - in a child process, loads each of the 64 pictures it wrote (not timed) and saves it again with
//   vexo::IOUtil::Save (timed): the encoding alone, with the child's peak memory;
// - in this process, composes the same 64 pictures without saving them (timed).
// Medians of the runs; the load average before and after.
//
//   VexoScreenshotBenchmark [runs, default 3]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "vexobaserenderer.h"
#include "vexocoreimage.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexorenderingmanager.h"

namespace
{
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;

  // The third size counts twice: it is the depth of the volume and, as one picture is taken per
  // slice, the number of pictures that SaveAgain and ComposeOnly loop over (steps 0 to 63).
  constexpr unsigned int Sizes[3] = {256, 256, 64};
  // Each picture's side is WindowSide times this factor: 512 * 3 = 1536 pixels.
  constexpr unsigned int Magnification = 3;
  constexpr unsigned int WindowSide = 512;

  struct Measure
  {
    double seconds = 0.0;
    double peakMiB = 0.0;
  };

  double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

  // The 1, 5 and 15 minute load averages as text. The values start at zero, so a file that cannot
  // be opened gives "0.00 0.00 0.00" rather than an error.
  std::string LoadAverage()
  {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", one, five, fifteen);
    return text;
  }

  // Fills a volume of Sizes by calling value(x, y, z) once per voxel, x fastest and z slowest.
  // That fixed order matters to a callable with state: the noise in WriteScene draws its next
  // random number at each call.
  template <class T, class Value>
  vexo::Image::Pointer Volume(Value value)
  {
    auto image = vexo::Image::New();
    // The component type is derived from T, so the buffer's element size matches the T pointer
    // that walks it below.
    image->InitializeLayout(vexo::MakePixelType(itk::ImageIOBase::MapPixelType<T>::CType, itk::IOPixelEnum::SCALAR, 1), 3, Sizes);
    vexo::ImageWriteAccessor write(image);
    T *voxels = static_cast<T *>(write.GetData());
    for (unsigned int z = 0; z < Sizes[2]; ++z)
      for (unsigned int y = 0; y < Sizes[1]; ++y)
        for (unsigned int x = 0; x < Sizes[0]; ++x)
          *voxels++ = value(x, y, z);
    return image;
  }

  /** The scene: smooth structures of 0 .. 1000 with noise, a ball and a box. */
  std::vector<std::string> WriteScene(const fs::path &folder)
  {
    // The fixed seed gives every start of the program the same noise, so timings of different
    // starts concern the same pictures.
    std::mt19937 engine(11);
    std::normal_distribution<double> noise(0.0, 20.0);
    const auto volume = Volume<short>([&](unsigned int x, unsigned int y, unsigned int z) {
      // The product of sines stays within -1 to 1, so the smooth part lies in 100 to 900. The
      // noise must exceed five standard deviations (100 / 20) before the clamp below takes effect.
      const double smooth = 500.0 + 400.0 * std::sin(x * 0.04) * std::cos(y * 0.05) * std::sin(z * 0.1 + 0.5);
      return static_cast<short>(std::clamp(smooth + noise(engine), 0.0, 1000.0));
    });
    const auto ball = Volume<unsigned char>([](unsigned int x, unsigned int y, unsigned int z) {
      // Tripling dz flattens the ball along z: its radius is 60 voxels in x and y but 20 slices in
      // z. With the strict comparison it covers slices 13 to 51 at its centre; at z = 12, dz is
      // -60 and 3600 < 3600 fails.
      const double dx = x - 128.0, dy = y - 120.0, dz = (z - 32.0) * 3.0;
      return static_cast<unsigned char>(dx * dx + dy * dy + dz * dz < 60.0 * 60.0);
    });
    const auto box = Volume<unsigned char>([](unsigned int x, unsigned int y, unsigned int z) {
      // The box spans 60 x 70 x 40 voxels and overlaps the ball, for example at (99, 150, 32),
      // where 29 * 29 + 30 * 30 = 1741 is below 3600.
      return static_cast<unsigned char>(x >= 40 && x < 100 && y >= 150 && y < 220 && z >= 10 && z < 50);
    });
    std::vector<std::string> paths;
    for (const auto &[image, name] : {std::pair{volume, "volume.nrrd"}, std::pair{ball, "ball.nrrd"}, std::pair{box, "box.nrrd"}})
    {
      paths.push_back((folder / name).string());
      vexo::IOUtil::Save(image, paths.back());
    }
    return paths;
  }

  /** Runs `work` in a child process; its time is what it writes into the pipe, its memory the
   *  child's peak resident size. */
  template <class Work>
  Measure InChild(Work work)
  {
    int channel[2];
    if (::pipe(channel) != 0)
      throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0)
    {
      ::close(channel[0]);
      // A negative time marks failure: if the work throws, -1 stays in place and the child exits
      // with status 1.
      double seconds = -1.0;
      try
      {
        seconds = work();
      }
      catch (const std::exception &error)
      {
        std::cerr << error.what() << "\n";
      }
      // _exit ends the child without running the exit handlers or flushing the stdio buffers it
      // inherited from the parent.
      const bool written = ::write(channel[1], &seconds, sizeof(seconds)) == sizeof(seconds);
      ::_exit(written && seconds >= 0.0 ? 0 : 1);
    }
    ::close(channel[1]);
    double seconds = -1.0;
    // The parent has closed its own write end by now. Otherwise a child that died before writing
    // would leave this read waiting for ever instead of giving end of file.
    const bool read = ::read(channel[0], &seconds, sizeof(seconds)) == sizeof(seconds);
    ::close(channel[0]);
    int status = 0;
    // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the largest
    // peak of all children reaped so far.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("the child failed");
    // Linux gives ru_maxrss in KiB, hence the division: 512000 becomes 500 MiB.
    return {seconds, usage.ru_maxrss / 1024.0};
  }

  Measure RunProgram(const std::vector<std::string> &images, const fs::path &output)
  {
    // Emptying the folder first ensures that SaveAgain later reads pictures of this run, not of an
    // earlier one.
    fs::remove_all(output);
    fs::create_directories(output);
    // Each path is followed by a semicolon, the last one too: "a;b;c;".
    std::string list;
    for (const auto &image : images)
      list += image + ";";
    const std::string prefix = output.string() + "/";
    // The clock runs from before the fork until the child is reaped, so process start, loading and
    // exit all count.
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
      // Its log and Qt's notes would mix with the table.
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::execl(SCREENSHOT_PROGRAM, SCREENSHOT_PROGRAM, "-i", list.c_str(), "-o", prefix.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds = Seconds(start);
    // A failed exec ends the child with 127 and so arrives here as well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("VexoCLScreenshot failed");
    return {seconds, usage.ru_maxrss / 1024.0};
  }

  // Needs the pictures of a preceding RunProgram in the first folder. Only the Save calls are
  // summed; loading falls between the timed stretches.
  double SaveAgain(const fs::path &pictures, const fs::path &output)
  {
    fs::remove_all(output);
    fs::create_directories(output);
    double seconds = 0.0;
    for (unsigned int step = 0; step < Sizes[2]; ++step)
    {
      const std::string name = "screenshot_step-" + std::to_string(step) + ".png";
      const auto picture = vexo::IOUtil::Load<vexo::Image>((pictures / name).string());
      const auto start = Clock::now();
      vexo::IOUtil::Save(picture, (output / name).string());
      seconds += Seconds(start);
    }
    return seconds;
  }

  double ComposeOnly(const std::vector<std::string> &images)
  {
    auto storage = vexo::StandaloneDataStorage::New();
    for (const auto &path : images)
    {
      auto node = vexo::DataNode::New();
      node->SetData(vexo::IOUtil::Load<vexo::Image>(path));
      storage->Add(node);
    }
    auto manager = vexo::RenderingManager::New();
    auto renderer = vexo::BaseRenderer::New();
    renderer->SetDataStorage(storage);
    renderer->Resize(WindowSide, WindowSide);
    manager->AddRenderer(renderer);
    manager->InitializeViews(storage->ComputeBoundingGeometry3D(storage->GetAll()));
    // Loading the images and setting up the renderer are finished before the clock starts.
    const auto start = Clock::now();
    // The masks' default colour is enough here: the colour changes no work.
    for (unsigned int step = 0; step < Sizes[2]; ++step)
    {
      renderer->GetSliceNavigationController()->GetSlice()->SetPos(step);
      // The captured picture is dropped, so neither encoding nor writing enters this time.
      renderer->Capture(Magnification);
    }
    return Seconds(start);
  }

  // Takes a copy because it sorts. An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
  // The list must not be empty, which main ensures with at least one run.
  double Median(std::vector<double> values)
  {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
} // namespace

int main(int argc, char **argv)
{
  try
  {
    // atoi turns text that is no number into 0, which is raised to 1 run, as are negative counts.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The process id keeps the folders of simultaneous benchmarks apart.
    const fs::path folder = fs::temp_directory_path() / ("vexo-screenshot-benchmark-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string loadBefore = LoadAverage();
    const auto images = WriteScene(folder);

    std::vector<double> programTime, programMemory, saveTime, saveMemory, composeTime;
    // The three measurements take turns within each round, so a slow change in the machine's load
    // touches them alike. SaveAgain must follow RunProgram, whose pictures it reads.
    for (int run = 0; run < runs; ++run)
    {
      const Measure program = RunProgram(images, folder / "shots");
      programTime.push_back(program.seconds);
      programMemory.push_back(program.peakMiB);
      const Measure save = InChild([&] { return SaveAgain(folder / "shots", folder / "saved"); });
      saveTime.push_back(save.seconds);
      saveMemory.push_back(save.peakMiB);
      // Composing gets its own child too, so its renderer and loaded images never stay in this
      // process; only the time is kept.
      composeTime.push_back(InChild([&] { return ComposeOnly(images); }).seconds);
    }
    const std::string loadAfter = LoadAverage();
    fs::remove_all(folder);

    std::printf("64 pictures of %u x %u from a 256 x 256 x 64 short volume and two masks; medians of %d runs\n",
                WindowSide * Magnification, WindowSide * Magnification, runs);
    std::printf("load average before: %s, after: %s\n\n", loadBefore.c_str(), loadAfter.c_str());
    // Whole MiB: peaks of 410, 395 and 402 print as "402 (395 .. 410)".
    const auto range = [](const std::vector<double> &values) {
      char text[64];
      std::snprintf(text, sizeof(text), "%.0f (%.0f .. %.0f)", Median(values), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
      return std::string(text);
    };
    std::printf("| what | wall time (s) | peak memory (MiB), median (lowest .. highest) |\n| --- | --- | --- |\n");
    std::printf("| VexoCLScreenshot, whole run | %.2f | %s |\n", Median(programTime), range(programMemory).c_str());
    std::printf("| `vexo::IOUtil::Save` of the 64 pictures alone (yardstick) | %.2f | %s |\n", Median(saveTime), range(saveMemory).c_str());
    std::printf("| composing the 64 pictures alone, in process | %.2f | |\n", Median(composeTime));
    // A ratio of the two medians, not a median of per-round ratios: 6 s against 4 s prints 1.50.
    std::printf("\nwhole run / saving alone: %.2f\n", Median(programTime) / Median(saveTime));
    return 0;
  }
  catch (const std::exception &error)
  {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
