/*
 * Holds the logger behind the logbook together with its outputs, and runs the thread that writes
 * queued entries. Callers only queue work; the thread empties the queue at intervals and passes
 * each entry to XMLLogger, which formats it. An implementation owns its default stream, output
 * objects and an optional adaptor for ITK's output window. Its clones get a logger of their own
 * but share outputs with the source, which lets the logbook replace one implementation by another
 * without losing outputs.
 */
#include "orvlogbookimplementation.h"

#include "orvexceptionmacros.h"
#include "orvlogbook.h"

#include <itkOutputWindow.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <sstream>
#include <thread>

namespace itk
{
  template <>
  void LoggerThreadWrapper<orv::core::XMLLogger>::ThreadFunction()
  {
    // Upper bound for one nap, so a request to end is noticed within about 5 ms instead of after
    // the full m_Delay.
    constexpr auto slice = std::chrono::milliseconds(5);
    for (;;)
    {
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns without emptying the queue, so remaining entries have to be written by whoever
        // requests the end.
        if (m_TerminationRequested)
          return;
        while (!m_OperationQ.empty())
        {
          // Operations and their arguments sit in separate queues. Each case must pop exactly what
          // was queued for it, or later operations would pick up the wrong level or message.
          switch (m_OperationQ.front())
          {
            case OperationEnum::SET_PRIORITY_LEVEL:
              // Level changes travel in the same queue as messages, so they take effect between
              // the writes around them.
              this->m_PriorityLevel = m_LevelQ.front();
              m_LevelQ.pop();
              break;
            case OperationEnum::SET_LEVEL_FOR_FLUSHING:
              this->m_LevelForFlushing = m_LevelQ.front();
              m_LevelQ.pop();
              break;
            case OperationEnum::ADD_LOG_OUTPUT:
              this->m_Output->AddLogOutput(m_OutputQ.front());
              m_OutputQ.pop();
              break;
            case OperationEnum::WRITE:
              // The qualified call reaches the logger that really writes; the wrapper's own Write
              // would only queue the message again.
              orv::core::XMLLogger::Write(m_LevelQ.front(), m_MessageQ.front());
              m_LevelQ.pop();
              m_MessageQ.pop();
              break;
          }
          m_OperationQ.pop();
        }
        orv::core::XMLLogger::Flush();
      }
      const auto wakeUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Delay);
      while (std::chrono::steady_clock::now() < wakeUp)
      {
        {
          // The mutex is held just for this check, leaving other threads free to queue messages
          // while this one sleeps.
          std::lock_guard<std::mutex> lock(m_Mutex);
          if (m_TerminationRequested)
            return;
        }
        std::this_thread::sleep_for(slice);
      }
    }
  }
} // namespace itk

// Has to follow the specialization above, which must be declared before anything instantiates
// ThreadFunction.
template class itk::LoggerThreadWrapper<orv::core::XMLLogger>;

namespace orv
{
  namespace core
  {
    namespace
    {
      // The position in the array is the numeric level: 2 gives "CRITICAL". Other numbers, such as
      // 7, give null, and the entry then shows the number itself.
      const char *LevelName(int level)
      {
        static const char *const names[] = {"MUSTFLUSH", "FATAL", "CRITICAL", "WARNING", "INFO", "DEBUG", "NOTSET"};
        return level >= 0 && level <= 6 ? names[level] : nullptr;
      }
    } // namespace

    std::ostream &SharedStandardErrorStream::getStream() { return std::cerr; }
    const std::ostream &SharedStandardErrorStream::getStream() const { return std::cerr; }

    std::string XMLLogger::BuildFormattedEntry(PriorityLevelEnum level, std::string const &content)
    {
      // Stays empty if the local time cannot be determined. The format needs 19 characters and a
      // terminator, so it fits.
      char dateTime[32] = "";
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      if (::localtime_r(&now, &local) != nullptr)
        std::strftime(dateTime, sizeof(dateTime), "%d/%m/%Y %H:%M:%S", &local);

      std::ostringstream entry;
      entry << "<logentry datetime='" << dateTime << "'";
      // With the default six digits, a timestamp such as 1700000000.25 would shrink to 1.7e+09.
      entry.precision(30);
      entry << " timestamp='" << m_Clock->GetTimeInSeconds() << "'";
      entry << " priorityLevel='";
      const int number = static_cast<int>(level);
      if (const char *name = LevelName(number))
        entry << name;
      else
        entry << number;
      entry << "' logger='" << this->GetName() << "'>" << content << "</logentry>";
      return entry.str();
    }

    LogbookImplementation::LogbookImplementation()
    {
      m_Logger = LoggerType::New();
      m_DefaultOutput = itk::StdStreamLogOutput::New();
      // The default output joins the logger once it has a stream (initializeOutputs or a clone).
    }

    LogbookImplementation::~LogbookImplementation()
    {
      // ITK's output window keeps a plain pointer to the logger.
      if (m_ITKAdaptor.IsNotNull() && m_ITKAdaptor->GetLogger() == m_Logger.GetPointer())
        m_ITKAdaptor->SetLogger(nullptr);
      // The logger goes first: it writes its queue and ends its thread.
      m_Logger = nullptr;
      // The output refers to the stream, so it is released before the stream.
      m_DefaultOutput = nullptr;
      m_DefaultStream = nullptr;
      m_AdditionalOutputs.clear();
      m_ITKAdaptor = nullptr;
    }

    // Keeping the stream in m_DefaultStream is essential, since the output object holds only a
    // plain pointer to it.
    void LogbookImplementation::useDefaultStream(SharedFileStreamBase *stream)
    {
      m_DefaultStream = stream;
      m_DefaultOutput->SetStream(m_DefaultStream->getStream());
      m_Logger->AddLogOutput(m_DefaultOutput);
    }

    // The file is opened before any member changes, so a failure leaves this object as it was.
    // Append mode keeps earlier entries, and an empty name selects the null stream.
    void LogbookImplementation::initializeOutputs(const std::string &fileName)
    {
      SharedFileStreamBase::Pointer stream;
      if (!fileName.empty())
      {
        auto file = SharedDefaultLogFileStream::New();
        file->getFileStream().open(fileName, std::ios_base::out | std::ios_base::app);
        if (!file->getFileStream().is_open())
        {
          std::ostringstream description;
          description << "Exception: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this)
                      << "): Error: cannot open specified file as default logbook output file. Filename: "
                      << fileName;
          ExceptionObject exception(repositorySourcePath(__FILE__), __LINE__, description.str(), __PRETTY_FUNCTION__);
          // A logbook that is being set up never logs through itself.
          if (Logbook::isInitialized())
            logThrownException(exception);
          throw exception;
        }
        stream = file.GetPointer();
      }
      else
        stream = SharedNULLStream::New().GetPointer();

      // A new output object: one that a clone shares with its source keeps writing to the old stream.
      m_DefaultOutput = itk::StdStreamLogOutput::New();
      this->useDefaultStream(stream);
      this->initializeAdditionalOutputs();
      // Done last, so ITK's messages move to this logger only after its outputs are ready.
      if (m_ITKAdaptor.IsNotNull())
        m_ITKAdaptor->SetLogger(m_Logger);
    }

    void LogbookImplementation::initializeStandardErrorOutput()
    {
      m_DefaultOutput = itk::StdStreamLogOutput::New();
      this->useDefaultStream(SharedStandardErrorStream::New());
      this->initializeAdditionalOutputs();
      if (m_ITKAdaptor.IsNotNull())
        m_ITKAdaptor->SetLogger(m_Logger);
    }

    void LogbookImplementation::initializeAdditionalOutputs()
    {
      for (const auto &output : m_AdditionalOutputs)
        m_Logger->AddLogOutput(output);
    }

    void LogbookImplementation::addAdditionalLogOutput(itk::LogOutput *output)
    {
      if (output == nullptr)
        return;
      // The set rejects an output that is already present; adding it to the logger again could
      // write each entry twice.
      if (m_AdditionalOutputs.insert(output).second)
        m_Logger->AddLogOutput(output);
    }

    // Copies pointers, not outputs. The outputs are not yet joined to the new logger, which the
    // callers do after choosing the default stream.
    LogbookImplementation::Pointer LogbookImplementation::cloneSharingOutputs() const
    {
      Pointer copy = Self::New();
      copy->m_AdditionalOutputs = m_AdditionalOutputs;
      copy->m_ITKAdaptor = m_ITKAdaptor;
      const int level = m_PriorityLevel.load();
      // A negative value means that no level was set, and the new logger then keeps its own
      // default.
      if (level >= 0)
        copy->setPriorityLevel(static_cast<PriorityLevelType>(level));
      return copy;
    }

    LogbookImplementation::Pointer LogbookImplementation::clone() const
    {
      Pointer copy = this->cloneSharingOutputs();
      if (m_DefaultStream.IsNotNull())
      {
        // One output object per stream: its mutex keeps two loggers from writing into it at once.
        copy->m_DefaultOutput = m_DefaultOutput;
        copy->m_DefaultStream = m_DefaultStream;
        copy->m_Logger->AddLogOutput(copy->m_DefaultOutput);
      }
      copy->initializeAdditionalOutputs();
      if (copy->m_ITKAdaptor.IsNotNull())
        copy->m_ITKAdaptor->SetLogger(copy->m_Logger);
      return copy;
    }

    // Shares the additional outputs but opens its own default stream. If that throws, the
    // unfinished copy is discarded and the ITK adaptor still points to its previous logger.
    LogbookImplementation::Pointer LogbookImplementation::clone(const std::string &fileName) const
    {
      Pointer copy = this->cloneSharingOutputs();
      copy->initializeOutputs(fileName);
      return copy;
    }

    LogbookImplementation::LoggerType &LogbookImplementation::getLogger() { return *m_Logger; }

    void LogbookImplementation::setPriorityLevel(PriorityLevelType level)
    {
      // Remembered so that clones can take over the level.
      m_PriorityLevel = static_cast<int>(level);
      m_Logger->SetPriorityLevel(level);
      // The wrapper filters writes by the level it has applied: apply the new one now, not at the
      // thread's next run, so that the messages right after a mode change are not lost.
      m_Logger->Flush();
    }

    void LogbookImplementation::attachITKOutputWindow()
    {
      // The adaptor is created and installed as ITK's global window only once. Clones share it, so
      // later calls merely point it at the current logger.
      if (m_ITKAdaptor.IsNull())
      {
        m_ITKAdaptor = itk::LoggerOutput::New();
        itk::OutputWindow::SetInstance(m_ITKAdaptor);
      }
      m_ITKAdaptor->SetLogger(m_Logger);
    }
  } // namespace core
} // namespace orv
