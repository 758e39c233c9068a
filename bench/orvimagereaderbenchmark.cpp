// The registration framework's generic image reader beside ITK's bare readers of the same files: a
// 512 x 512 x 400 volume of shorts as one raw NRRD file (ImageFileReader), and a series of 200
// DICOM files of 512 x 512 shorts (GDCMSeriesFileNames and ImageSeriesReader). The generic reader
// checks every file before ITK reads it; for the series, GDCM reads each file in a child process
// first, which the last benchmark times alone, as Checks_Nrrd times the checks of the NRRD file. Run with --benchmark_enable_random_interleaving=true
// so that each reader runs beside its yardstick.

#include "orvgenericimagereader.h"
#include "orvimagefilechecks.h"
#include "vexodicomfilechecks.h"
#include "vexodicomseriestesthelpers.h"
#include "vexoprogramtesthelpers.h"

#include <benchmark/benchmark.h>

#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageSeriesReader.h>
#include <itkNrrdImageIO.h>

#include <memory>

namespace
{
  namespace fs = std::filesystem;
  using Volume = itk::Image<short, 3>;

  /** The files every benchmark reads, written once. */
  struct Files
  {
    vexotest::ScratchFolder folder{"orvio-bench"};
    fs::path nrrd = folder.Path() / "volume.nrrd";
    fs::path series = folder.Path() / "series";

    Files()
    {
      auto volume = Volume::New();
      volume->SetRegions(Volume::SizeType{{512, 512, 400}});
      volume->Allocate();
      short value = 0;
      for (short *voxel = volume->GetBufferPointer(), *end = voxel + volume->GetPixelContainer()->Size(); voxel != end; ++voxel)
        *voxel = value++;
      auto writer = itk::ImageFileWriter<Volume>::New();
      writer->SetInput(volume);
      writer->SetImageIO(itk::NrrdImageIO::New());
      writer->SetUseCompression(false);
      writer->SetFileName(nrrd.string());
      writer->Update();

      fs::create_directories(series);
      vexotest::WriteDicomSeries(series, "slice", "1.2.826.0.1.3680043.2.1125.9", 0, {{512, 512, 200}});
    }
  };

  const Files &TheFiles()
  {
    static const Files files;
    return files;
  }

  void ReadGeneric(benchmark::State &state, const fs::path &file)
  {
    for (auto _ : state)
    {
      auto reader = orv::io::GenericImageReader::New();
      reader->setFileName(file.string());
      unsigned int dimension = 0;
      itk::IOPixelEnum pixelType{};
      itk::IOComponentEnum componentType{};
      itk::DataObject::Pointer image = reader->GetOutput(dimension, pixelType, componentType);
      benchmark::DoNotOptimize(image.GetPointer());
    }
  }

  void GenericReader_Nrrd(benchmark::State &state) { ReadGeneric(state, TheFiles().nrrd); }

  void Itk_ImageFileReader_Nrrd(benchmark::State &state)
  {
    const std::string file = TheFiles().nrrd.string();
    for (auto _ : state)
    {
      auto reader = itk::ImageFileReader<Volume>::New();
      reader->SetFileName(file);
      reader->Update();
      benchmark::DoNotOptimize(reader->GetOutput()->GetBufferPointer());
    }
  }

  /** The checks of the NRRD file alone, which the generic reader makes twice (for its probe and
   *  for the typed read). */
  void Checks_Nrrd(benchmark::State &state)
  {
    const std::string file = TheFiles().nrrd.string();
    for (auto _ : state)
      benchmark::DoNotOptimize(orv::io::filechecks::checkImageFile(file).imageIO.GetPointer());
  }

  void GenericReader_DicomSeries(benchmark::State &state) { ReadGeneric(state, TheFiles().series / "slice001.dcm"); }

  void Itk_ImageSeriesReader_DicomSeries(benchmark::State &state)
  {
    const std::string folder = TheFiles().series.string();
    for (auto _ : state)
    {
      auto names = itk::GDCMSeriesFileNames::New();
      names->SetUseSeriesDetails(true);
      names->SetInputDirectory(folder);
      auto reader = itk::ImageSeriesReader<Volume>::New();
      reader->SetImageIO(itk::GDCMImageIO::New());
      reader->SetFileNames(names->GetInputFileNames());
      reader->Update();
      benchmark::DoNotOptimize(reader->GetOutput()->GetBufferPointer());
    }
  }

  void ChildReads_DicomSeries(benchmark::State &state)
  {
    const std::string folder = TheFiles().series.string();
    for (auto _ : state)
      benchmark::DoNotOptimize(vexo::imagefilechecks::ReadFolderInChildProcesses(folder).size());
  }
} // namespace

#define ORVIO_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)

ORVIO_BENCHMARK(GenericReader_Nrrd);
ORVIO_BENCHMARK(Itk_ImageFileReader_Nrrd);
ORVIO_BENCHMARK(Checks_Nrrd);
ORVIO_BENCHMARK(GenericReader_DicomSeries);
ORVIO_BENCHMARK(Itk_ImageSeriesReader_DicomSeries);
ORVIO_BENCHMARK(ChildReads_DicomSeries);

BENCHMARK_MAIN();
