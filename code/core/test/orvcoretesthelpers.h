#ifndef ORVCORETESTHELPERS_H
#define ORVCORETESTHELPERS_H

// Helpers of ORVCore's tests: a log output that keeps what it receives, and file reading.

#include "orvsdxmlstrreader.h"

#include <itkLogOutput.h>
#include <itkPoint.h>
#include <itkMacro.h>
#include <itkObjectFactory.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace orvtest
{
  /** The test program's default log file, in a scratch folder that lives as long as the program. */
  std::string DefaultLogFile();

  /** Restores the default log file when a test that moved it ends. */
  struct DefaultLogFileGuard
  {
    ~DefaultLogFileGuard();
  };

  /** Keeps every entry it receives. Several logger threads may write into it at once. */
  class CapturingLogOutput : public itk::LogOutput
  {
  public:
    using Self = CapturingLogOutput;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(CapturingLogOutput, itk::LogOutput);

    void Flush() override {}
    void Write(double) override {}
    void Write(const std::string &content) override
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Entries.push_back(content);
    }
    void Write(const std::string &content, double) override { this->Write(content); }

    std::vector<std::string> Entries() const
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      return m_Entries;
    }
    void Clear()
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Entries.clear();
    }

  protected:
    CapturingLogOutput() = default;

  private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
  };

  inline std::string ReadBytes(const std::filesystem::path &path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  inline void WriteBytes(const std::filesystem::path &path, const std::string &bytes)
  {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
  }

  /** Whether `text` starts with `prefix` (messages holding object addresses are matched so). */
  inline bool StartsWith(const std::string &text, const std::string &prefix)
  {
    return text.compare(0, prefix.size(), prefix) == 0;
  }

  inline bool EndsWith(const std::string &text, const std::string &suffix)
  {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
  }

  /** The 2-D point (x, y). */
  inline itk::Point<double, 2> P(double x, double y)
  {
    itk::Point<double, 2> point;
    point[0] = x;
    point[1] = y;
    return point;
  }

  /** The document element of an XML text (the structured data the readers of the framework get). */
  inline orv::structuredData::Element::Pointer Xml(const std::string &text)
  {
    return orv::structuredData::XMLStrReader::New()->readXMLContent(text);
  }

  /** What `call` threw: the exception's class name and description; "none" when it threw nothing. */
  struct Thrown
  {
    std::string className = "none";
    std::string description;
  };

  inline Thrown ThrownBy(const std::function<void()> &call)
  {
    Thrown thrown;
    try
    {
      call();
    }
    catch (const itk::ExceptionObject &error)
    {
      thrown.className = error.GetNameOfClass();
      thrown.description = error.GetDescription();
    }
    return thrown;
  }

  /** "Exception: " + the class name + "(" + the object's address + "): ": the start of what a
   *  framework object throws. */
  inline std::string ThrowPrefix(const std::string &className, const void *object)
  {
    std::ostringstream text;
    text << "Exception: " << className << "(" << object << "): ";
    return text.str();
  }
} // namespace orvtest

#endif
