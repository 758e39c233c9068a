// ITK's file templates of the small tools' tests, compiled once for the types the tests use.

#include "smalltooltesthelpers.h"

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageIOFactory.h>
#include <itkRGBPixel.h>

#include "vexodicomseriestesthelpers.h"
#include "vexohostilefiles.h"

namespace smalltooltest
{
  // Builds ITK images in memory and writes them as test inputs, and reads files back into the
  // plain ImageFile struct that tests compare. The writing and reading templates have their bodies
  // here only, so the explicit instantiations below them decide which pixel types and dimensions a
  // test can link against. The DICOM and damaged-file functions delegate the writing to other test
  // helpers and pass on what the tests need: the expected voxels or the path of one folder.
  template <typename T, unsigned int D>
  void WriteImage(const fs::path &path,
                  const std::array<unsigned int, D> &size,
                  const std::vector<T> &values,
                  double spacing,
                  double origin,
                  const std::vector<double> &direction)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    typename ImageType::SizeType itkSize;
    std::copy(size.begin(), size.end(), itkSize.m_InternalArray);
    image->SetRegions(itkSize);
    image->Allocate();
    // The number of values must equal the product of the sizes: Allocate() leaves the buffer
    // uninitialised and the copy does not check its length. A size of 6 x 1 x 1 takes 6 values.
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    image->SetSpacing(spacing);
    typename ImageType::PointType point;
    point.Fill(origin);
    image->SetOrigin(point);
    // An empty list keeps the identity that a new ITK image starts with.
    if (!direction.empty())
    {
      typename ImageType::DirectionType matrix;
      for (unsigned int r = 0; r < D; ++r)
        for (unsigned int c = 0; c < D; ++c)
          matrix[r][c] = direction.at(r * D + c);
      image->SetDirection(matrix);
    }
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    // Nothing is written before Update(). ITK picks the format from the file name and throws when
    // writing fails, which ends the calling test.
    writer->Update();
  }

  // Opens the file twice: first the header alone for the stored component type, then the voxels
  // converted to double. The second reader cannot tell the stored type, because its image is
  // always of double.
  template <unsigned int D>
  ImageFile ReadImage(const fs::path &path)
  {
    ImageFile file;
    auto io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::IOFileModeEnum::ReadMode);
    if (io.IsNull())
    {
      // Records the failure and returns an empty ImageFile with an unknown component, since a
      // fatal assertion cannot be used in a function that returns a value.
      ADD_FAILURE() << "no ITK reader for " << path;
      return file;
    }
    io->SetFileName(path.string());
    io->ReadImageInformation();
    file.component = io->GetComponentType();
    using ImageType = itk::Image<double, D>;
    auto reader = itk::ImageFileReader<ImageType>::New();
    reader->SetFileName(path.string());
    reader->Update();
    const ImageType *image = reader->GetOutput();
    for (unsigned int r = 0; r < D; ++r)
    {
      file.size.push_back(static_cast<unsigned int>(image->GetLargestPossibleRegion().GetSize()[r]));
      file.spacing.push_back(image->GetSpacing()[r]);
      file.origin.push_back(image->GetOrigin()[r]);
      // Appended row by row, the order in which WriteImage takes its direction, so the two lists
      // can be compared directly.
      for (unsigned int c = 0; c < D; ++c)
        file.direction.push_back(image->GetDirection()[r][c]);
    }
    const double *data = image->GetBufferPointer();
    file.values.assign(data, data + image->GetLargestPossibleRegion().GetNumberOfPixels());
    return file;
  }

  // A test that uses a type and dimension outside this list compiles against the header but fails
  // to link; add the instantiation here and name it in the header's comment.
  template void WriteImage<unsigned char, 3>(const fs::path &, const std::array<unsigned int, 3> &, const std::vector<unsigned char> &, double,
                                             double, const std::vector<double> &);
  template void WriteImage<short, 3>(const fs::path &, const std::array<unsigned int, 3> &, const std::vector<short> &, double, double,
                                     const std::vector<double> &);
  template void WriteImage<float, 3>(const fs::path &, const std::array<unsigned int, 3> &, const std::vector<float> &, double, double,
                                     const std::vector<double> &);
  template void WriteImage<unsigned char, 2>(const fs::path &, const std::array<unsigned int, 2> &, const std::vector<unsigned char> &, double,
                                             double, const std::vector<double> &);
  template void WriteImage<int, 3>(const fs::path &, const std::array<unsigned int, 3> &, const std::vector<int> &, double, double,
                                   const std::vector<double> &);
  template void WriteImage<unsigned int, 3>(const fs::path &, const std::array<unsigned int, 3> &, const std::vector<unsigned int> &, double,
                                            double, const std::vector<double> &);
  template void WriteImage<short, 2>(const fs::path &, const std::array<unsigned int, 2> &, const std::vector<short> &, double, double,
                                     const std::vector<double> &);
  template void WriteImage<float, 2>(const fs::path &, const std::array<unsigned int, 2> &, const std::vector<float> &, double, double,
                                     const std::vector<double> &);
  template void WriteImage<unsigned char, 4>(const fs::path &, const std::array<unsigned int, 4> &, const std::vector<unsigned char> &, double,
                                             double, const std::vector<double> &);
  template ImageFile ReadImage<2>(const fs::path &);
  template ImageFile ReadImage<3>(const fs::path &);

  void WriteRgbImage(const fs::path &path, const std::array<unsigned int, 3> &size)
  {
    using RgbImage = itk::Image<itk::RGBPixel<unsigned char>, 3>;
    auto image = RgbImage::New();
    image->SetRegions(RgbImage::SizeType{{size[0], size[1], size[2]}});
    image->Allocate();
    itk::RGBPixel<unsigned char> colour;
    colour.Set(10, 20, 30);
    // Allocate() sets no voxel, so the fill gives the file its defined content.
    image->FillBuffer(colour);
    auto writer = itk::ImageFileWriter<RgbImage>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  std::vector<std::vector<double>> WriteTwoDicomSeries(const fs::path &folder, const std::string &uidRoot)
  {
    std::vector<std::vector<double>> voxels;
    // Different prefixes keep the two series' files apart in the shared folder, and different
    // start values let a test tell which series a voxel came from.
    const std::pair<const char *, short> series[] = {{"a", 100}, {"b", 1000}};
    for (std::size_t k = 0; k < 2; ++k)
    {
      // The series number completes the UID root: with root "1.2", series "a" gets "1.2.1" and
      // series "b" gets "1.2.2". Sharing one UID would make them a single series to a reader.
      const auto volume = vexotest::WriteDicomSeries(folder, series[k].first, uidRoot + "." + std::to_string(k + 1), series[k].second);
      const short *data = volume->GetBufferPointer();
      // The voxels are copied while `volume` still holds the buffer that `data` points into. They
      // become the expected values, in the order of the series.
      voxels.emplace_back(data, data + volume->GetLargestPossibleRegion().GetNumberOfPixels());
    }
    return voxels;
  }

  // Writes the whole set of hostile files and picks one by its label, so the other files stay in
  // `folder` as well. If no label matches, the test is marked as failed and `folder` itself is
  // returned, which a caller can detect by comparing the path.
  fs::path WriteFolderWithADamagedDicomFile(const fs::path &folder)
  {
    for (const vexo_hostile::HostileFile &file : vexo_hostile::WriteHostileFiles(folder))
      if (file.label == "dicom folder holding a damaged file")
        return file.path;
    ADD_FAILURE() << "the hostile files hold no DICOM folder";
    return folder;
  }
} // namespace smalltooltest
