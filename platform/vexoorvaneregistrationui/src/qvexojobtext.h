#ifndef QVEXOJOBTEXT_H
#define QVEXOJOBTEXT_H

// The text a failed job reports, for the two jobs.

#include <itkMacro.h>

#include <QString>

#include <exception>

namespace vexo
{
  /** ITK's description, else what(), else `unknown`. */
  inline QString JobFailureText(const std::exception_ptr &error, const char *unknown)
  {
    try
    {
      std::rethrow_exception(error);
    }
    catch (const itk::ExceptionObject &failure)
    {
      return QString::fromStdString(failure.GetDescription());
    }
    catch (const std::exception &failure)
    {
      return QString::fromStdString(failure.what());
    }
    catch (...)
    {
    }
    return QString::fromLatin1(unknown);
  }
} // namespace vexo

#endif
