#ifndef VEXODICOMSERIESTESTHELPERS_H
#define VEXODICOMSERIESTESTHELPERS_H

// Writes DICOM series as a scanner lays them out, for the tests of the readers of DICOM folders.

#include <filesystem>
#include <string>
#include <vector>

#include <itkGDCMImageIO.h>
#include <itkImage.h>
#include <itkImageRegionIterator.h>
#include <itkImageSeriesWriter.h>
#include <itkMetaDataObject.h>
#include <itkNumericSeriesFileNames.h>

namespace vexotest
{
  namespace fs = std::filesystem;
  using DicomVolume = itk::Image<short, 3>;

  /** Writes a volume (4 x 3 x 5 unless `size` says otherwise) as one DICOM file per slice, named
   *  prefix001.dcm on, the way a scanner lays out a series: each slice carries its own position,
   *  and all share study and series UIDs. Voxel values are first + linear index (wrapping round in
   *  a large volume). */
  inline DicomVolume::Pointer WriteDicomSeries(const fs::path &folder,
                                               const std::string &prefix,
                                               const std::string &seriesUid,
                                               short first,
                                               const DicomVolume::SizeType &size = {{4, 3, 5}})
  {
    auto volume = DicomVolume::New();
    DicomVolume::RegionType region;
    region.SetSize(size);
    volume->SetRegions(region);
    const double spacing[3] = {0.7, 0.8, 2.0};
    const double origin[3] = {10.0, 20.0, 30.0};
    volume->SetSpacing(spacing);
    volume->SetOrigin(origin);
    volume->Allocate();
    short value = first;
    for (itk::ImageRegionIterator<DicomVolume> it(volume, region); !it.IsAtEnd(); ++it)
      it.Set(value++);

    auto io = itk::GDCMImageIO::New();
    io->KeepOriginalUIDOn();
    auto names = itk::NumericSeriesFileNames::New();
    names->SetSeriesFormat((folder / (prefix + "%03d.dcm")).string());
    const unsigned int slices = static_cast<unsigned int>(size[2]);
    names->SetStartIndex(1);
    names->SetEndIndex(slices);

    std::vector<itk::MetaDataDictionary> dictionaries(slices);
    itk::ImageSeriesWriter<DicomVolume, itk::Image<short, 2>>::DictionaryArrayType dictionaryPointers;
    for (unsigned int k = 0; k < slices; ++k)
    {
      itk::MetaDataDictionary &d = dictionaries[k];
      const std::string position = "10\\20\\" + std::to_string(30 + 2 * k);
      itk::EncapsulateMetaData<std::string>(d, "0008|0016", "1.2.840.10008.5.1.4.1.1.2");
      itk::EncapsulateMetaData<std::string>(d, "0008|0018", seriesUid + "." + std::to_string(k + 1));
      itk::EncapsulateMetaData<std::string>(d, "0008|0060", "CT");
      itk::EncapsulateMetaData<std::string>(d, "0020|000d", "1.2.826.0.1.3680043.2.1125.7");
      itk::EncapsulateMetaData<std::string>(d, "0020|000e", seriesUid);
      itk::EncapsulateMetaData<std::string>(d, "0020|0013", std::to_string(k + 1));
      itk::EncapsulateMetaData<std::string>(d, "0020|0032", position);
      itk::EncapsulateMetaData<std::string>(d, "0020|0037", "1\\0\\0\\0\\1\\0");
      itk::EncapsulateMetaData<std::string>(d, "0018|0050", "2");
      itk::EncapsulateMetaData<std::string>(d, "0028|0004", "MONOCHROME2");
      dictionaryPointers.push_back(&d);
    }
    auto writer = itk::ImageSeriesWriter<DicomVolume, itk::Image<short, 2>>::New();
    writer->SetInput(volume);
    writer->SetImageIO(io);
    writer->SetFileNames(names->GetFileNames());
    writer->SetMetaDataDictionaryArray(&dictionaryPointers);
    writer->Update();
    return volume;
  }

} // namespace vexotest

#endif
