#ifndef VEXOIFILEIO_H
#define VEXOIFILEIO_H

#include <string>

#include "VexoCoreExport.h"

namespace vexo
{
  class CustomMimeType;

  /** What file readers and writers have in common: the mime type they handle, a description for
   *  people and how well they can handle the file or data they are given. */
  class VEXOCORE_EXPORT IFileIO
  {
  public:
    /** How well a reader or writer can handle what it was given; the facade takes the highest. */
    enum ConfidenceLevel
    {
      Unsupported = 0,
      PartiallySupported = 8,
      Supported = 16
    };

    virtual ~IFileIO();

    /** Asked after the input (and, for writers, the output location) has been set. */
    virtual ConfidenceLevel GetConfidenceLevel() const = 0;
    virtual const CustomMimeType &GetMimeType() const = 0;
    virtual std::string GetDescription() const = 0;

  protected:
    IFileIO() = default;
    IFileIO(const IFileIO &) = default;
    IFileIO &operator=(const IFileIO &) = default;
  };
} // namespace vexo

#endif
