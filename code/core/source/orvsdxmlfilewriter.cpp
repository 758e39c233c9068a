/*
 * Saves an element tree as an XML file. The input is checked and the complete text built in memory
 * before the disk is touched. The text then goes to a temporary file beside the target, which is
 * renamed over it. Until that rename succeeds, an existing target keeps its old content.
 */
#include "orvsdxmlfilewriter.h"

#include "orvexceptionmacros.h"
#include "orvsdxmlstrwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace orv
{
  namespace structuredData
  {
    namespace
    {
      /** A new file beside `path`, made with the permissions a plain create would give; -1 on failure. */
      int CreateTemporaryBeside(const std::string &path, std::string &temporary)
      {
        // Process id and counter keep names apart between processes and between threads of one
        // process.
        static std::atomic<unsigned long> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt)
        {
          temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
          // O_EXCL makes open fail if the name exists, so a file that is already there is not
          // overwritten.
          const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
          // Only a name clash is worth another try; other errors, such as a missing directory,
          // would come back each time.
          if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
        }
        return -1;
      }

      bool WriteAll(int descriptor, const std::string &text)
      {
        const char *data = text.data();
        std::size_t left = text.size();
        while (left > 0)
        {
          // write may take fewer bytes than asked. If it takes 4 of 10, data moves on by 4 and the
          // loop offers the other 6.
          const ssize_t written = ::write(descriptor, data, left);
          if (written < 0)
          {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
              continue;
            return false;
          }
          data += written;
          left -= static_cast<std::size_t>(written);
        }
        return true;
      }
    } // namespace

    XMLFileWriter::~XMLFileWriter() = default;

    void XMLFileWriter::write(const std::string &path, const Element *element) const
    {
      if (element == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error, cannot write passed StructuredData element to an xml file. Passed element is NULL.");
      // A quote would end the href value early, and "?>" would end the processing instruction.
      if (m_XSLTFile.find('"') != std::string::npos || m_XSLTFile.find("?>") != std::string::npos)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error, cannot write the stylesheet reference, it holds '\"' or '?>'. Reference: "
                                    << m_XSLTFile);
      const std::string problem = findXmlWriteProblem(element);
      if (!problem.empty())
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error, cannot write passed StructuredData element to an xml file. " << problem);

      std::string text = "<?xml version=\"1.0\" encoding=\"" + m_Encoding + "\"?>\n";
      if (!m_XSLTFile.empty())
        text += "<?xml-stylesheet type=\"text/xsl\" href=\"" + m_XSLTFile + "\"?>\n";
      text += XMLIntendedStrWriter::New()->write(element);

      std::string temporary;
      const int descriptor = CreateTemporaryBeside(path, temporary);
      if (descriptor < 0)
        orvExceptionInstanceMacro(core::ExceptionObject, "Cannot open or create specified file to save. File path: " << path);
      bool written = WriteAll(descriptor, text);
      // close stands first so that the descriptor is released even after a failed write. Its
      // result counts too, as some file systems report write errors only then.
      written = (::close(descriptor) == 0) && written;
      // rename works within one file system, which is why the temporary file lies beside the
      // target.
      if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
      {
        std::remove(temporary.c_str());
        orvExceptionInstanceMacro(core::ExceptionObject, "Error while writing the xml file. File path: " << path);
      }
    }

    void XMLFileWriter::write(const std::string &path, const StreamingInterface *object) const
    {
      if (object == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error, cannot write passed object to an xml file. Passed interface is NULL.");
      // A null result needs no check here, since the other overload rejects it.
      Element::Pointer element = object->streamToStructuredData();
      this->write(path, element.GetPointer());
    }
  } // namespace structuredData
} // namespace orv
