/*
 * Checks a field file in stages and throws at the first thing that doesn't fit. readCheckedHeader
 * opens the file and returns an image I/O with its header read; the caller passes that object on
 * to checkComponents and checkData before it loads voxels. Checks common to image files are
 * delegated to the filechecks and vexo helpers, while the dimension, the vector length and the
 * memory needed as doubles are compared here.
 */
#include "orvfieldfilechecks.h"

#include "orvexceptionmacros.h"
#include "orvimagefilechecks.h"

#include "vexoimagefilechecks.h"

#include <itkImageFileReader.h>

namespace orv
{
  namespace io
  {
    namespace fieldfiles
    {
      itk::ImageIOBase::Pointer readCheckedHeader(const std::string &path, unsigned int dimensions, const std::string &context,
                                                  const std::string &noImageIOText)
      {
        const filechecks::CheckedImageFile checked = filechecks::readCheckedHeader(path);
        // Each outcome other than Passed ends in an exception, so the image I/O is used below only
        // for a file that passed.
        switch (checked.outcome)
        {
          case filechecks::CheckedImageFile::Missing:
            throw itk::ImageFileReaderException(__FILE__, __LINE__, ("The file doesn't exist. " + context + "\nFilename = " + path).c_str());
          case filechecks::CheckedImageFile::NoImageIO:
            throw itk::ImageFileReaderException(__FILE__, __LINE__, (noImageIOText + "\nFilename = " + path).c_str());
          case filechecks::CheckedImageFile::Refused:
            orvExceptionStaticMacro(core::ExceptionObject, filechecks::refusedFileText(path, checked.reason));
          case filechecks::CheckedImageFile::Passed:
            break;
        }
        const unsigned int found = checked.imageIO->GetNumberOfDimensions();
        // Compared before the geometry, so a file of the wrong dimension is reported as such,
        // whatever its grid looks like.
        if (found != dimensions)
          orvExceptionStaticMacro(core::DimRepresentationException, context << (context.empty() ? "" : " ")
                                                                            << "Invalid dimensionality. Dimension of meta image: " << found
                                                                            << "; expected Dimension: " << dimensions);
        // The grid is what a lazy kernel reports before its voxels are read.
        try
        {
          vexo::imagefilechecks::CheckGeometry(*checked.imageIO);
        }
        catch (const vexo::imagefilechecks::CheckFailure &refusal)
        {
          // Gives the refusal the library's exception type and the file name; other exceptions
          // from the geometry check pass as they are.
          orvExceptionStaticMacro(core::ExceptionObject, filechecks::refusedFileText(path, refusal.what()));
        }
        return checked.imageIO;
      }

      void checkComponents(const itk::ImageIOBase &io, const std::string &path, unsigned int dimensions)
      {
        const unsigned int components = io.GetNumberOfComponents();
        if (components != dimensions)
          orvExceptionStaticMacro(core::RepresentationException, "Invalid field file. Components per pixel: "
                                                                   << components << "; expected components: " << dimensions
                                                                   << ". File name: " << path);
      }

      void checkData(itk::ImageIOBase &io, const std::string &path)
      {
        // An empty reason means that the data passed.
        const std::string reason = filechecks::checkImageData(io, path);
        if (!reason.empty())
          orvExceptionStaticMacro(core::ExceptionObject, filechecks::refusedFileText(path, reason));
        // The field holds doubles, whatever the file stores.
        double bytes = static_cast<double>(io.GetNumberOfComponents()) * sizeof(double);
        for (unsigned int axis = 0; axis < io.GetNumberOfDimensions(); ++axis)
          bytes *= static_cast<double>(io.GetDimensions(axis));
        if (bytes > static_cast<double>(vexo::imagefilechecks::PhysicalMemory()))
          orvExceptionStaticMacro(core::ExceptionObject,
                                  filechecks::refusedFileText(path, "its field of doubles would take more than the machine's memory"));
      }
    } // namespace fieldfiles
  } // namespace io
} // namespace orv
