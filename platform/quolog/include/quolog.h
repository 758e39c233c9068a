#ifndef quolog_h
#define quolog_h

#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#  if defined(quolog_EXPORTS)
#    define QUOLOG_EXPORT __declspec(dllexport)
#  else
#    define QUOLOG_EXPORT __declspec(dllimport)
#  endif
#else
#  define QUOLOG_EXPORT __attribute__((visibility("default")))
#endif

namespace quolog
{
enum Level : int
{
  Info = 0,
  Warn = 1,
  Error = 2
};

/** One finished log message, as a sink receives it. */
struct Message
{
  int level = Info;
  std::string file;
  int line = 0;
  std::string function;
  std::string tag;
  std::string text;
};

using Sink = std::function<void(const Message &)>;

/** Collects one log message during one statement and hands it to the current sink when destroyed.
 *
 *  Created through QUOLOG_INFO, QUOLOG_WARN or QUOLOG_ERROR; a stream whose level is below the
 *  minimum level is created disabled and ignores every write. */
class QUOLOG_EXPORT PseudoStream
{
public:
  PseudoStream(int level, const char * file, int line, const char * function);
  ~PseudoStream();

  PseudoStream(const PseudoStream &) = delete;
  PseudoStream & operator=(const PseudoStream &) = delete;

  /** Writes the value with the standard stream output, always in the classic "C" locale:
   *  numbers never pick up a decimal comma or digit grouping from the process-wide locale. */
  template <class T>
  PseudoStream & operator<<(const T & value)
  {
    if (m_Disabled)
    {
      return *this;
    }
    // Restores the buffer's own locale even when the write throws.
    struct LocaleGuard
    {
      std::stringstream & stream;
      std::locale previous;
      ~LocaleGuard() { stream.imbue(previous); }
    } guard{ m_Stream, m_Stream.imbue(std::locale::classic()) };
    m_Stream << value;
    return *this;
  }

  /** Tags the message with a text. A message has one tag: a later call replaces the earlier one. */
  PseudoStream & operator()(const char * tag);

  bool IsDisabled() const { return m_Disabled; }

protected:
  bool m_Disabled;
  std::stringstream m_Stream;
  int m_Level;
  const char * m_File;
  int m_Line;
  const char * m_Function;
  std::string m_Tag;
};

/** Installs the sink that receives every finished message and returns the previous one (empty when
 *  that was the default).
 *  An empty sink restores the default console sink, which writes level 0 to std::cout as the text,
 *  level 1 to std::cerr as "Warning: " and the text, level 2 and above to std::cerr as "Error: "
 *  and the text, a tag as "[tag] " right before the text, and ends each message with a newline.
 *  Sinks are called one at a time under a library-wide lock, so a sink must not log itself. */
QUOLOG_EXPORT Sink SetSink(Sink sink);

/** Streams created with a level below this one are disabled (default 0: all enabled). */
QUOLOG_EXPORT void SetMinimumLevel(int level);
QUOLOG_EXPORT int GetMinimumLevel();

/** Replaces the sink while alive and collects every message; restores the previous sink on
 *  destruction. Meant for tests: read the messages once the logging threads are done. */
class QUOLOG_EXPORT ScopedCapture
{
public:
  ScopedCapture();
  ~ScopedCapture();

  ScopedCapture(const ScopedCapture &) = delete;
  ScopedCapture & operator=(const ScopedCapture &) = delete;

  const std::vector<Message> & Messages() const { return m_Messages; }

  /** The texts of all messages, each followed by a newline. */
  std::string Text() const;

private:
  std::vector<Message> m_Messages;
  Sink m_Previous;
};
} // namespace quolog

#define QUOLOG_INFO quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, __func__)
#define QUOLOG_WARN quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, __func__)
#define QUOLOG_ERROR quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, __func__)

#endif
