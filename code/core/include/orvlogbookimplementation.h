#ifndef ORVLOGBOOKIMPLEMENTATION_H
#define ORVLOGBOOKIMPLEMENTATION_H

#include <itkLogger.h>
#include <itkLoggerOutput.h>
#include <itkLoggerThreadWrapper.h>
#include <itkStdStreamLogOutput.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <set>
#include <streambuf>
#include <string>

namespace orv
{
  namespace core
  {
    /** Reference-counted owner of one output stream, so that several implementations can write
     *  through the same open file. */
    class SharedFileStreamBase : public itk::LightObject
    {
    public:
      using Self = SharedFileStreamBase;
      using Pointer = itk::SmartPointer<Self>;
      itkTypeMacro(SharedFileStreamBase, itk::LightObject);

      virtual std::ostream &getStream() = 0;
      virtual const std::ostream &getStream() const = 0;

    protected:
      SharedFileStreamBase() = default;
      ~SharedFileStreamBase() override = default;
    };

    /** The default log file, opened for appending. */
    class SharedDefaultLogFileStream : public SharedFileStreamBase
    {
    public:
      using Self = SharedDefaultLogFileStream;
      using Pointer = itk::SmartPointer<Self>;
      itkNewMacro(Self);
      itkTypeMacro(SharedDefaultLogFileStream, SharedFileStreamBase);

      std::ostream &getStream() override { return m_Stream; }
      const std::ostream &getStream() const override { return m_Stream; }
      std::ofstream &getFileStream() { return m_Stream; }

    protected:
      SharedDefaultLogFileStream() = default;
      ~SharedDefaultLogFileStream() override = default;

    private:
      std::ofstream m_Stream;
    };

    /** A stream that accepts and discards every character. */
    class SharedNULLStream : public SharedFileStreamBase
    {
    public:
      using Self = SharedNULLStream;
      using Pointer = itk::SmartPointer<Self>;
      itkNewMacro(Self);
      itkTypeMacro(SharedNULLStream, SharedFileStreamBase);

      class NullBuffer : public std::streambuf
      {
      protected:
        int_type overflow(int_type c) override { return c; }
      };

      std::ostream &getStream() override { return m_Stream; }
      const std::ostream &getStream() const override { return m_Stream; }

    protected:
      SharedNULLStream() : m_Stream(&m_Buffer) {}
      ~SharedNULLStream() override = default;

    private:
      NullBuffer m_Buffer;
      std::ostream m_Stream;
    };

    /** Standard error, where the logbook writes when its default file cannot be opened at first use. */
    class SharedStandardErrorStream : public SharedFileStreamBase
    {
    public:
      using Self = SharedStandardErrorStream;
      using Pointer = itk::SmartPointer<Self>;
      itkNewMacro(Self);
      itkTypeMacro(SharedStandardErrorStream, SharedFileStreamBase);

      std::ostream &getStream() override;
      const std::ostream &getStream() const override;

    protected:
      SharedStandardErrorStream() = default;
      ~SharedStandardErrorStream() override = default;
    };

    /** itk::Logger whose entries are `logentry` XML fragments. */
    class XMLLogger : public itk::Logger
    {
    public:
      using Self = XMLLogger;
      using Superclass = itk::Logger;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      itkNewMacro(Self);
      itkTypeMacro(XMLLogger, itk::Logger);

      std::string BuildFormattedEntry(PriorityLevelEnum level, std::string const &content) override;

    protected:
      XMLLogger() = default;
      ~XMLLogger() override = default;
    };
  } // namespace core
} // namespace orv

namespace itk
{
  // The logger thread waits in short slices, so that a replaced implementation ends within a few
  // milliseconds instead of up to a whole queue delay, and flushes its outputs under the wrapper's
  // mutex, never beside a caller's Flush.
  template <>
  void LoggerThreadWrapper<orv::core::XMLLogger>::ThreadFunction();
} // namespace itk
extern template class itk::LoggerThreadWrapper<orv::core::XMLLogger>;

namespace orv
{
  namespace core
  {
    /** The replaceable part of the logbook: the threaded logger, its outputs and the shared stream. */
    class LogbookImplementation : public itk::LightObject
    {
    public:
      using Self = LogbookImplementation;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using LoggerType = itk::LoggerThreadWrapper<XMLLogger>;
      using PriorityLevelType = itk::LoggerBase::PriorityLevelEnum;

      itkNewMacro(Self);
      itkTypeMacro(LogbookImplementation, itk::LightObject);

      /** Opens `fileName` for appending (the empty name: no file) as the default output's stream. */
      void initializeOutputs(const std::string &fileName);
      /** Standard error as the default output's stream. */
      void initializeStandardErrorOutput();

      void addAdditionalLogOutput(itk::LogOutput *output);

      /** A new implementation with its own logger, the same additional outputs and ITK adaptor, and
       *  the same default output and stream. */
      Pointer clone() const;
      /** The same, with the default stream opened on `fileName`. */
      Pointer clone(const std::string &fileName) const;

      LoggerType &getLogger();

      /** Sets the logger's priority level; clones take it over. */
      void setPriorityLevel(PriorityLevelType level);

      /** Points ITK's output window at this logger, creating and installing the adaptor once. */
      void attachITKOutputWindow();

    protected:
      LogbookImplementation();
      ~LogbookImplementation() override;

      void initializeAdditionalOutputs();
      Pointer cloneSharingOutputs() const;
      void useDefaultStream(SharedFileStreamBase *stream);

    private:
      itk::LoggerOutput::Pointer m_ITKAdaptor;
      LoggerType::Pointer m_Logger;
      std::set<itk::LogOutput::Pointer> m_AdditionalOutputs;
      itk::StdStreamLogOutput::Pointer m_DefaultOutput;
      SharedFileStreamBase::Pointer m_DefaultStream;
      // -1 while the level was never set: a new logger keeps ITK's default.
      std::atomic<int> m_PriorityLevel{-1};
    };
  } // namespace core
} // namespace orv

#endif
