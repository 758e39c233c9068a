#include "vexodummylsetfilereader.h"

#include <itkImageFileReader.h>
#include <itkNrrdImageIO.h>

#include <cstdint>

#include <usgetmodulecontext.h>

#include "vexoexception.h"
#include "vexoimagecast.h"
#include "vexoimagefilechecks.h"

namespace vexo
{
  DummyLsetFileReader::DummyLsetFileReader()
  {
    CustomMimeType mimeType(this->GetMimeTypePrefix() + "lset");
    mimeType.AddExtension("lset");
    mimeType.SetCategory("Images");
    mimeType.SetComment("Experimental QUO LabelSetImage");
    this->SetMimeType(mimeType);
    this->SetDescription("QUO LabelSetImage");
    this->RegisterService(us::GetModuleContext());
  }

  DummyLsetFileReader::DummyLsetFileReader(const DummyLsetFileReader &other) = default;

  DummyLsetFileReader::~DummyLsetFileReader() = default;

  DummyLsetFileReader *DummyLsetFileReader::Clone() const { return new DummyLsetFileReader(*this); }

  std::vector<BaseData::Pointer> DummyLsetFileReader::Read()
  {
    // A label-set file is checked as the toolkit's NRRD images are: ITK's NRRD reader opens the
    // data files a header names (a named pipe would block it), and allocates what the header
    // declares before it finds the data files short.
    const std::string location = this->GetInputLocation();
    const itk::NrrdImageIO::Pointer io = itk::NrrdImageIO::New();
    try
    {
      imagefilechecks::RegularFileSize(location, "the file");
      imagefilechecks::CheckNrrdHeaderText(location);
      io->SetFileName(location);
      io->ReadImageInformation();
      imagefilechecks::CheckImageHeader(*io, [&location](itk::ImageIOBase &header, std::uint64_t bytes) {
        imagefilechecks::CheckNrrdData(header, location, bytes);
      });
    }
    catch (const imagefilechecks::CheckFailure &refusal)
    {
      vexoThrow() << refusal.what();
    }
    using LabelImage = itk::Image<unsigned char, 3>;
    auto reader = itk::ImageFileReader<LabelImage>::New();
    reader->SetFileName(location);
    reader->SetImageIO(io);
    reader->Update();
    Image::Pointer image;
    ItkImageToVexoImage(reader->GetOutput(), image);
    return {image.GetPointer()};
  }
} // namespace vexo
