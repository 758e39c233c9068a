#ifndef ORVFIELDFILECHECKS_H
#define ORVFIELDFILECHECKS_H

// The checks of a field file, on top of those every image file of the library passes: its header
// is read only after the file is known to be a regular file that no reader will choke on, and its
// voxels only after the header and the data have been checked. Refusals name the file.

#include "orvfieldrepresentationdescriptor.h"

#include <itkImageIOBase.h>

#include <string>

namespace orv
{
  namespace io
  {
    namespace fieldfiles
    {
      /** The header pass of a field file, after the checks; the file has `dimensions` dimensions.
       *  Throws itk::ImageFileReaderException when nothing exists at the path ("The file doesn't
       *  exist." + `context`) or no image I/O reads the file (`noImageIOText`), ExceptionObject for
       *  a refused file or one of unsound geometry, DimRepresentationException ("...Invalid dimensionality...", prefixed with
       *  `context`) for another dimension. */
      itk::ImageIOBase::Pointer readCheckedHeader(const std::string &path, unsigned int dimensions, const std::string &context,
                                                  const std::string &noImageIOText);

      /** A field of D dimensions holds vectors of D components: ITK would make a scalar v into
       *  (v, v, v) in 3-D and (v, 0) in 2-D. Throws RepresentationException otherwise. */
      void checkComponents(const itk::ImageIOBase &io, const std::string &path, unsigned int dimensions);

      /** Before the voxels are read: the file holds what its header declares, and the field of
       *  doubles fits into the machine's memory. Throws ExceptionObject naming the file. */
      void checkData(itk::ImageIOBase &io, const std::string &path);

      /** The grid that a header pass found (D dimensions). */
      template <unsigned int VDimensions>
      typename core::FieldRepresentationDescriptor<VDimensions>::Pointer representationOfHeader(const itk::ImageIOBase &io);
    } // namespace fieldfiles
  } // namespace io
} // namespace orv

#endif
