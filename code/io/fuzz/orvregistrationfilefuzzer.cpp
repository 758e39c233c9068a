// Fuzz target of the registration file reader: each input is a registration file and, after the
// line "--FIELD--", the content of the field file "f" + an extension that the first byte chooses
// (with the lazy-loading preference). The reader runs with the kernel loaders of the loader stack,
// then every direction maps a few points (which reads a lazily loaded field) and every kernel is
// printed. A refusal is an itk::ExceptionObject (the framework's included); anything else (a crash,
// an abort, a hang, a leak, a huge allocation, another exception) is a finding. Built with clang's
// libFuzzer only when VEXO_BUILD_FUZZERS is on; run by scripts/fuzz-image-loading.sh.
//
// With the environment variable VEXO_FUZZ_SEEDS set to a folder, the program writes a starting
// corpus there instead (registration files of every kernel type, field files of several formats)
// and ends.

#include "orvlogbook.h"
#include "orvregistration.h"
#include "orvregistrationfilereader.h"

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkObject.h>
#include <itkVector.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
  namespace fs = std::filesystem;

  const std::string Separator = "\n--FIELD--\n";
  const std::vector<std::string> &Extensions()
  {
    static const std::vector<std::string> extensions = {".mha", ".nrrd", ".nii", ".vtk"};
    return extensions;
  }

  const fs::path &Folder()
  {
    static const fs::path folder = [] {
      const fs::path path = fs::temp_directory_path() / ("orv-registration-fuzz-" + std::to_string(::getpid()));
      fs::create_directories(path);
      return path;
    }();
    return folder;
  }

  void WriteBytes(const fs::path &path, const std::string &bytes)
  {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string ReadBytes(const fs::path &path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  template <unsigned int M, unsigned int T>
  bool Exercise(const orv::core::RegistrationBase &registration)
  {
    const auto *typed = dynamic_cast<const orv::core::Registration<M, T> *>(&registration);
    if (typed == nullptr)
      return false;
    std::ostringstream sink;
    for (const double value : {0.0, 1.5, -3.0, 1e9})
    {
      itk::Point<double, M> moving(value);
      itk::Point<double, T> target(value);
      typed->mapMovingPoint(moving, target);
      typed->mapTargetPoint(target, moving);
    }
    typed->isMovingRepresentationLimited();
    typed->isTargetRepresentationLimited();
    typed->getDirectKernel()->Print(sink);
    typed->getInverseKernel()->Print(sink);
    registration.Print(sink);
    return true;
  }

  template <unsigned int D>
  std::string FieldBytes(const std::string &extension)
  {
    using Field = itk::Image<itk::Vector<double, D>, D>;
    auto field = Field::New();
    typename Field::SizeType size;
    size.Fill(3);
    field->SetRegions(size);
    field->Allocate();
    field->FillBuffer(itk::Vector<double, D>(0.5));
    const fs::path file = Folder() / ("seed" + extension);
    auto writer = itk::ImageFileWriter<Field>::New();
    writer->SetInput(field);
    writer->SetFileName(file.string());
    writer->Update();
    const std::string bytes = ReadBytes(file);
    fs::remove(file);
    return bytes;
  }

  std::string IdentityKernel(const std::string &id, unsigned int d)
  {
    std::string text = "<Kernel ID='" + id + "' InputDimensions='" + std::to_string(d) + "' OutputDimensions='" + std::to_string(d) +
                       "'><KernelType>MatrixModelKernel</KernelType><Matrix>";
    for (unsigned int r = 0; r < d; ++r)
      for (unsigned int c = 0; c < d; ++c)
        text += "<Value Row='" + std::to_string(r) + "' Column='" + std::to_string(c) + "'>" + (r == c ? "1" : "0") + "</Value>";
    text += "</Matrix><Offset>";
    for (unsigned int r = 0; r < d; ++r)
      text += "<Value Row='" + std::to_string(r) + "'>2.5</Value>";
    return text + "</Offset></Kernel>";
  }

  std::string FieldKernel(const std::string &id, unsigned int d, const std::string &extension)
  {
    return "<Kernel ID='" + id + "' InputDimensions='" + std::to_string(d) + "' OutputDimensions='" + std::to_string(d) +
           "'><KernelType>ExpandedFieldKernel</KernelType><FieldPath>f" + extension +
           "</FieldPath><UseNullPoint>1</UseNullPoint><NullPoint><Value Row='0'>0.5</Value><Value Row='1'>0.5</Value>" +
           (d == 3 ? "<Value Row='2'>0.5</Value>" : "") + "</NullPoint></Kernel>";
  }

  void WriteSeeds(const fs::path &corpus)
  {
    fs::create_directories(corpus);
    int count = 0;
    auto seed = [&](unsigned char selector, const std::string &xml, const std::string &field) {
      WriteBytes(corpus / ("seed-" + std::to_string(count++)),
                 std::string(1, static_cast<char>(selector)) + xml + (field.empty() ? "" : Separator + field));
    };
    const std::string tags = "<Tag Name='RegistrationUID'>1.2.3</Tag><Tag Name='Comment'>seed</Tag>";
    seed(0, "<Registration>" + IdentityKernel("direct", 2) + IdentityKernel("inverse", 2) + tags + "</Registration>", "");
    seed(0, "<Registration>" + IdentityKernel("direct", 3) + IdentityKernel("inverse", 3) + "</Registration>", "");
    seed(0,
         "<Registration><Kernel ID='direct' InputDimensions='2' OutputDimensions='3'><KernelType>NullRegistrationKernel</KernelType></Kernel>"
         "<Kernel ID='inverse' InputDimensions='3' OutputDimensions='2'><KernelType>NullRegistrationKernel</KernelType></Kernel></Registration>",
         "");
    seed(0,
         "<Registration>" + IdentityKernel("direct", 2) +
           "<Kernel ID='inverse' InputDimensions='2' OutputDimensions='2'><KernelType>InvertingKernel</KernelType>"
           "<InverseFieldRepresentation><Size><Value Row='0'>4</Value><Value Row='1'>4</Value></Size>"
           "<Origin><Value Row='0'>0</Value><Value Row='1'>0</Value></Origin><Spacing><Value Row='0'>1</Value><Value Row='1'>1</Value></Spacing>"
           "<Direction><Value Row='0' Column='0'>1</Value><Value Row='0' Column='1'>0</Value><Value Row='1' Column='0'>0</Value>"
           "<Value Row='1' Column='1'>1</Value></Direction></InverseFieldRepresentation><UseNullVector>0</UseNullVector></Kernel></Registration>",
         "");
    for (unsigned char e = 0; e < Extensions().size(); ++e)
      for (const bool lazy : {true, false})
      {
        const unsigned char selector = static_cast<unsigned char>(e * 2 + (lazy ? 1 : 0));
        const std::string &extension = Extensions()[e];
        seed(selector, "<Registration>" + FieldKernel("direct", 2, extension) + IdentityKernel("inverse", 2) + "</Registration>",
             FieldBytes<2>(extension));
        seed(selector, "<Registration>" + IdentityKernel("direct", 3) + FieldKernel("inverse", 3, extension) + "</Registration>",
             FieldBytes<3>(extension));
      }
  }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  itk::Object::GlobalWarningDisplayOff();
  // Every refusal is logged: the log goes nowhere, and only critical entries are built.
  orv::core::Logbook::setDefaultLogFileName("/dev/null");
  orv::core::Logbook::setLogbookToCriticalMode();
  if (const char *seeds = std::getenv("VEXO_FUZZ_SEEDS"))
  {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size == 0)
    return 0;
  const unsigned char selector = data[0];
  const std::string extension = Extensions()[(selector / 2) % Extensions().size()];
  const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
  const std::size_t split = input.find(Separator);
  const fs::path registrationFile = Folder() / "reg.xml", fieldFile = Folder() / ("f" + extension);
  WriteBytes(registrationFile, input.substr(0, split));
  if (split != std::string::npos)
    WriteBytes(fieldFile, input.substr(split + Separator.size()));
  try
  {
    auto reader = orv::io::RegistrationFileReader::New();
    reader->setPreferLazyLoading((selector & 1) != 0);
    const auto registration = reader->read(registrationFile.string());
    Exercise<2, 2>(*registration) || Exercise<3, 3>(*registration) || Exercise<2, 3>(*registration) || Exercise<3, 2>(*registration);
  }
  catch (const itk::ExceptionObject &)
  {
    // A refusal with a reason: what damaged files should get.
  }
  std::error_code ignored;
  fs::remove(registrationFile, ignored);
  fs::remove(fieldFile, ignored);
  // The logger thread frees the entries of this input now, which tells libFuzzer's leak check
  // that nothing of the input was kept.
  orv::core::Logbook::flush();
  return 0;
}
