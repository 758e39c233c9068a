/*
 * Fills voxel buffers from a formula and writes them as image files through ITK, for component
 * types and dimensions known only at run time. The component type picks a template instance that
 * fills a byte buffer, and the writer then describes the geometry to the image I/O before it hands
 * that buffer over. DICOM series and hostile files come from the vexo helpers, here behind this
 * namespace's own signatures and record type. The functions share no state.
 */
#include "orviotesthelpers.h"

#include "vexodicomseriestesthelpers.h"
#include "vexohostilefiles.h"

#include <itkImageIOFactory.h>

#include <stdexcept>

namespace orviotest
{
  namespace
  {
    template <class T>
    std::vector<char> Voxels(const std::vector<itk::SizeValueType> &sizes, double first, unsigned int components)
    {
      // Starting from components makes the product the number of scalars, not of voxels: sizes {3,
      // 2} with 2 components give 12. components must be at least 1, because the voxel loop
      // divides by it.
      std::size_t count = components;
      for (itk::SizeValueType size : sizes)
        count *= size;
      std::vector<char> bytes(count * sizeof(T));
      T *voxel = reinterpret_cast<T *>(bytes.data());
      std::vector<itk::SizeValueType> index(sizes.size(), 0);
      for (std::size_t v = 0; v < count / components; ++v)
      {
        // Same formula as MakeImage in the header, with axis weights 1, 10, 20. With first = 5,
        // index (2, 1, 1) gives 5 + 2 + 10 + 20 = 37.
        double value = first;
        for (std::size_t i = 0; i < index.size(); ++i)
          value += (i == 0 ? 1 : 10 * i) * static_cast<double>(index[i]);
        // Components are interleaved and all get the voxel's one value. The values must fit into
        // T, since converting an out-of-range double to an integer type is undefined.
        for (unsigned int c = 0; c < components; ++c)
          *voxel++ = static_cast<T>(value);
        // Counts like an odometer with the first axis fastest, the order of ITK's buffers. For
        // sizes {3, 2}, index (2, 0) overflows its first axis and becomes (0, 1).
        for (std::size_t i = 0; i < index.size() && ++index[i] == sizes[i]; ++i)
          index[i] = 0;
      }
      return bytes;
    }

    std::vector<char> VoxelsOf(itk::IOComponentEnum type, const std::vector<itk::SizeValueType> &sizes, double first, unsigned int components)
    {
      // Turns the run-time component type into the template argument.
      switch (type)
      {
        case itk::IOComponentEnum::UCHAR:
          return Voxels<unsigned char>(sizes, first, components);
        case itk::IOComponentEnum::CHAR:
          return Voxels<signed char>(sizes, first, components);
        case itk::IOComponentEnum::USHORT:
          return Voxels<unsigned short>(sizes, first, components);
        case itk::IOComponentEnum::SHORT:
          return Voxels<short>(sizes, first, components);
        case itk::IOComponentEnum::UINT:
          return Voxels<unsigned int>(sizes, first, components);
        case itk::IOComponentEnum::INT:
          return Voxels<int>(sizes, first, components);
        case itk::IOComponentEnum::ULONG:
          return Voxels<unsigned long>(sizes, first, components);
        case itk::IOComponentEnum::LONG:
          return Voxels<long>(sizes, first, components);
        case itk::IOComponentEnum::ULONGLONG:
          return Voxels<unsigned long long>(sizes, first, components);
        case itk::IOComponentEnum::LONGLONG:
          return Voxels<long long>(sizes, first, components);
        case itk::IOComponentEnum::FLOAT:
          return Voxels<float>(sizes, first, components);
        case itk::IOComponentEnum::DOUBLE:
          return Voxels<double>(sizes, first, components);
        default:
          throw std::invalid_argument("no voxels of the component type " + itk::ImageIOBase::GetComponentTypeAsString(type));
      }
    }
  } // namespace

  void WriteTestImage(const fs::path &path,
                      itk::IOComponentEnum componentType,
                      const std::vector<itk::SizeValueType> &sizes,
                      double first,
                      unsigned int components)
  {
    // What ITK's image file writer does, without its templates.
    itk::ImageIOBase::Pointer io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::IOFileModeEnum::WriteMode);
    // The factory returns null when no registered image I/O can write a file of this name.
    if (io.IsNull())
      throw std::runtime_error("no image I/O writes " + path.string());
    const auto dimension = static_cast<unsigned int>(sizes.size());
    io->SetNumberOfDimensions(dimension);
    itk::ImageIORegion region(dimension);
    for (unsigned int i = 0; i < dimension; ++i)
    {
      io->SetDimensions(i, sizes[i]);
      io->SetSpacing(i, 1.0);
      io->SetOrigin(i, 0.0);
      // Axis i points along unit vector i, so the direction matrix is the identity.
      std::vector<double> axis(dimension, 0.0);
      axis[i] = 1.0;
      io->SetDirection(i, axis);
      region.SetIndex(i, 0);
      region.SetSize(i, sizes[i]);
    }
    io->SetComponentType(componentType);
    io->SetNumberOfComponents(components);
    io->SetPixelType(components > 1 ? itk::IOPixelEnum::VECTOR : itk::IOPixelEnum::SCALAR);
    io->SetFileName(path.string());
    // The region spans the whole image, so one Write() call takes the complete buffer.
    io->SetIORegion(region);
    const std::vector<char> voxels = VoxelsOf(componentType, sizes, first, components);
    // Write() writes the header too (NIfTI's I/O would lose the names of a second header pass).
    io->Write(voxels.data());
  }

  void WriteDicomSeries(const fs::path &folder, const std::string &prefix, const std::string &seriesUid, short first)
  {
    vexotest::WriteDicomSeries(folder, prefix, seriesUid, first);
  }

  std::vector<HostileFile> WriteHostileFiles(const fs::path &folder)
  {
    std::vector<HostileFile> files;
    // Copies label and path of each record, in the order given, into this namespace's own type.
    for (const vexo_hostile::HostileFile &file : vexo_hostile::WriteHostileFiles(folder))
      files.push_back({file.label, file.path});
    return files;
  }
} // namespace orviotest
