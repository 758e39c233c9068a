// ITK's image I/O factories, registered when the library is loaded, in this order: the order in
// which ITK's probe asks the formats about a file. A program that links only this library can
// open image files. ITK's registration functions register each factory once per process.
//
// Bruker's 2dseq reader is left out: its header pass stops the process on damaged headers (a
// missing field), makes values without end after sizes or strings that do not end, and none of
// it is guarded by a check of the header short of ITK's own parser.

#include <itkMacro.h>

namespace itk
{
  void ITK_ABI_IMPORT BMPImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT BioRadImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT GDCMImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT GE4ImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT GE5ImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT GiplImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT HDF5ImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT JPEGImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT LSMImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT MINCImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT MRCImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT MetaImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT NiftiImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT NrrdImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT PNGImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT StimulateImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT TIFFImageIOFactoryRegister__Private();
  void ITK_ABI_IMPORT VTKImageIOFactoryRegister__Private();
} // namespace itk

namespace
{
  struct ImageIOFactoryRegistration
  {
    ImageIOFactoryRegistration()
    {
      for (void (*registerFactory)() : {itk::BMPImageIOFactoryRegister__Private,
                                        itk::BioRadImageIOFactoryRegister__Private,
                                        itk::GDCMImageIOFactoryRegister__Private,
                                        itk::GE4ImageIOFactoryRegister__Private,
                                        itk::GE5ImageIOFactoryRegister__Private,
                                        itk::GiplImageIOFactoryRegister__Private,
                                        itk::HDF5ImageIOFactoryRegister__Private,
                                        itk::JPEGImageIOFactoryRegister__Private,
                                        itk::LSMImageIOFactoryRegister__Private,
                                        itk::MINCImageIOFactoryRegister__Private,
                                        itk::MRCImageIOFactoryRegister__Private,
                                        itk::MetaImageIOFactoryRegister__Private,
                                        itk::NiftiImageIOFactoryRegister__Private,
                                        itk::NrrdImageIOFactoryRegister__Private,
                                        itk::PNGImageIOFactoryRegister__Private,
                                        itk::StimulateImageIOFactoryRegister__Private,
                                        itk::TIFFImageIOFactoryRegister__Private,
                                        itk::VTKImageIOFactoryRegister__Private})
        registerFactory();
    }
  };

  const ImageIOFactoryRegistration registration;
} // namespace
