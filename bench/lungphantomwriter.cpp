// VexoLungPhantom: writes the lung phantom of VexoCLLungSegmentation's tests at any size, as a
// short NIfTI volume, for the lung benchmark.
//
//   VexoLungPhantom OUTPUT.nii NX NY NZ [--no-padding]

#undef ITK_IO_FACTORY_REGISTER_MANAGER

#include <itkImageFileWriter.h>
#include <itkNiftiImageIO.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "lungphantom.h"

int main(int argc, char *argv[])
{
  if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "--no-padding") == 0))
  {
    std::cerr << "usage: VexoLungPhantom OUTPUT.nii NX NY NZ [--no-padding]\n";
    return 1;
  }
  try
  {
    itk::Size<3> size;
    for (unsigned int d = 0; d < 3; ++d)
      size[d] = std::stoul(argv[2 + d]);
    const vexotest::LungPhantom phantom(size, argc == 5);
    auto writer = itk::ImageFileWriter<itk::Image<short, 3>>::New();
    writer->SetImageIO(itk::NiftiImageIO::New());
    writer->SetInput(phantom.MakeImage());
    writer->SetFileName(argv[1]);
    writer->Update();
  }
  catch (const std::exception &error)
  {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
