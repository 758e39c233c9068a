#ifndef ORVLOGBOOK_H
#define ORVLOGBOOK_H

#include "orvsourcepath.h"

#include <itkLogOutput.h>
#include <itkLoggerBase.h>
#include <itkSmartPointer.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <mutex>
#include <string>

namespace orv
{
  namespace deployment
  {
    class SyncObject;
  }

  namespace core
  {
    class LogbookImplementation;

    /** The registration framework's process-wide log. Entries are queued and written by a logger
     *  thread, started at the first write, into "Orvane.log" in the working folder by default. */
    class Logbook
    {
    public:
      using PriorityLevelType = itk::LoggerBase::PriorityLevelEnum;

      /** Hands the message (up to its first NUL) to the current logger, creating it on first use. */
      static void write(PriorityLevelType level, const std::string &message);
      static void error(const std::string &message);
      static void critical(const std::string &message);
      static void fatal(const std::string &message);
      /** Skipped in critical mode. */
      static void warning(const std::string &message);
      /** Skipped in critical mode. */
      static void info(const std::string &message);
      /** Written in debug mode only. */
      static void debug(const std::string &message);

      static void setLogbookMode(PriorityLevelType level);
      static void setLogbookToCriticalMode();
      static void setLogbookToDebugMode();
      static void setLogbookToInfoMode();
      static PriorityLevelType getLogbookMode();

      static bool isInitialized();
      static void flush();

      /** Before first use it only stores the name. After it, a different name opens that file in a
       *  new implementation; a file that cannot be opened throws and changes nothing. */
      static void setDefaultLogFileName(const std::string &name);
      static void addAdditionalLogOutput(itk::LogOutput *output);
      static void attachITKOutputWindow();

      static void getSynchronization(deployment::SyncObject &sync);
      static void setSynchronization(const deployment::SyncObject &sync);
      static void deSynchronize();

      /** The mode; other libraries read it to build INFO and DEBUG texts only when they are written. */
      static std::atomic<PriorityLevelType> _currentPriorityLevel;

    protected:
      static void initializeLogger();
      static void swapImplementations(LogbookImplementation *implementation);
      /** Builds the next implementation from the current one and swaps it in, both under _testMutex,
       *  so that two changes never lose one another; the replaced one ends outside the locks. */
      static void replaceImplementation(
        const std::function<itk::SmartPointer<LogbookImplementation>(LogbookImplementation &)> &make);

      /** A counted reference to the current implementation (null when not initialised). */
      static itk::SmartPointer<LogbookImplementation> currentImplementation();

      static std::string _defaultFilename;
      static std::mutex _testMutex;
      static std::mutex _initMutex;
      static itk::SmartPointer<LogbookImplementation> _spLoggerImpl;
    };
  } // namespace core
} // namespace orv

// The logging convention: INFO and DEBUG texts are built only when the mode lets them through.
#define orvLogInfoStaticMacro(message)                                                              \
  do                                                                                                \
  {                                                                                                 \
    if (::orv::core::Logbook::getLogbookMode() != itk::LoggerBase::PriorityLevelEnum::CRITICAL)     \
    {                                                                                               \
      std::ostringstream orvLogText;                                                                \
      orvLogText << "In " << ::orv::core::repositorySourcePath(__FILE__) << ", line " << __LINE__ << "\n" << message << "\n";          \
      ::orv::core::Logbook::info(orvLogText.str());                                                 \
    }                                                                                               \
  } while (false)

#define orvLogDebugStaticMacro(message)                                                             \
  do                                                                                                \
  {                                                                                                 \
    if (::orv::core::Logbook::getLogbookMode() == itk::LoggerBase::PriorityLevelEnum::DEBUG)        \
    {                                                                                               \
      std::ostringstream orvLogText;                                                                \
      orvLogText << "In " << ::orv::core::repositorySourcePath(__FILE__) << ", line " << __LINE__ << "\n" << message << "\n";          \
      ::orv::core::Logbook::debug(orvLogText.str());                                                \
    }                                                                                               \
  } while (false)

#define orvLogInfoMacro(message)                                                                      \
  do                                                                                                  \
  {                                                                                                   \
    if (::orv::core::Logbook::getLogbookMode() != itk::LoggerBase::PriorityLevelEnum::CRITICAL)       \
    {                                                                                                 \
      std::ostringstream orvLogText;                                                                  \
      orvLogText << "In " << ::orv::core::repositorySourcePath(__FILE__) << ", line " << __LINE__ << "\n"                                \
                 << this->GetNameOfClass() << " (" << static_cast<const void *>(this) << "): " << message \
                 << "\n";                                                                             \
      ::orv::core::Logbook::info(orvLogText.str());                                                   \
    }                                                                                                 \
  } while (false)

#define orvLogDebugMacro(message)                                                                     \
  do                                                                                                  \
  {                                                                                                   \
    if (::orv::core::Logbook::getLogbookMode() == itk::LoggerBase::PriorityLevelEnum::DEBUG)          \
    {                                                                                                 \
      std::ostringstream orvLogText;                                                                  \
      orvLogText << "In " << ::orv::core::repositorySourcePath(__FILE__) << ", line " << __LINE__ << "\n"                                \
                 << this->GetNameOfClass() << " (" << static_cast<const void *>(this) << "): " << message \
                 << "\n";                                                                             \
      ::orv::core::Logbook::debug(orvLogText.str());                                                  \
    }                                                                                                 \
  } while (false)

// The signature form of information and warning entries: "In " file ", line " line ", sig "
// signature, a line break, " (& " address "): " and the message.
#define orvLogSignatureMacro(channel, message)                                                        \
  do                                                                                                \
  {                                                                                                 \
    if (::orv::core::Logbook::getLogbookMode() != itk::LoggerBase::PriorityLevelEnum::CRITICAL)     \
    {                                                                                               \
      std::ostringstream orvLogText;                                                                \
      orvLogText << "In " << ::orv::core::repositorySourcePath(__FILE__) << ", line " << __LINE__   \
                 << ", sig " << __PRETTY_FUNCTION__ << "\n (& " << static_cast<const void *>(this) \
                 << "): " << message << "\n";                                                      \
      ::orv::core::Logbook::channel(orvLogText.str());                                              \
    }                                                                                               \
  } while (false)
#define orvLogInfoSignatureMacro(message) orvLogSignatureMacro(info, message)
#define orvLogWarningSignatureMacro(message) orvLogSignatureMacro(warning, message)

#endif
