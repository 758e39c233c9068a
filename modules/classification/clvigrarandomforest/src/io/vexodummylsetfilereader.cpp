#include "vexodummylsetfilereader.h"

#include <itkImageFileReader.h>
#include <itkNrrdImageIO.h>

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
    // ITK's NRRD reader opens the data files a header names, and would wait on a named pipe.
    try
    {
      imagefilechecks::CheckNrrdHeaderText(this->GetInputLocation());
    }
    catch (const imagefilechecks::CheckFailure &refusal)
    {
      vexoThrow() << refusal.what();
    }
    using LabelImage = itk::Image<unsigned char, 3>;
    auto reader = itk::ImageFileReader<LabelImage>::New();
    reader->SetFileName(this->GetInputLocation());
    reader->SetImageIO(itk::NrrdImageIO::New());
    reader->Update();
    Image::Pointer image;
    ItkImageToVexoImage(reader->GetOutput(), image);
    return {image.GetPointer()};
  }
} // namespace vexo
