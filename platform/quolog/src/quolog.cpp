#include "quolog.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <utility>

namespace quolog
{
namespace
{
struct SinkState
{
  std::mutex mutex;
  Sink sink; // empty: the console
};

// Built on first use, so that code logging from static initialisers of other libraries finds it.
SinkState & State()
{
  static SinkState state;
  return state;
}

std::atomic<int> & MinimumLevel()
{
  static std::atomic<int> level{ Info };
  return level;
}

void WriteToConsole(const Message & message)
{
  std::string line;
  if (message.level == Warn)
  {
    line = "Warning: ";
  }
  else if (message.level >= Error)
  {
    line = "Error: ";
  }
  if (!message.tag.empty())
  {
    line += "[" + message.tag + "] ";
  }
  line += message.text;
  line += '\n';
  std::ostream & out = message.level >= Warn ? std::cerr : std::cout;
  // Flushed so that information and warnings keep their order when both go to one terminal.
  out << line << std::flush;
}
} // namespace

PseudoStream::PseudoStream(int level, const char * file, int line, const char * function)
  : m_Disabled(level < MinimumLevel().load())
  , m_Level(level)
  , m_File(file)
  , m_Line(line)
  , m_Function(function)
{}

PseudoStream::~PseudoStream()
{
  if (m_Disabled)
  {
    return;
  }
  try
  {
    Message message;
    message.level = m_Level;
    message.file = m_File ? m_File : "";
    message.line = m_Line;
    message.function = m_Function ? m_Function : "";
    message.tag = std::move(m_Tag);
    message.text = m_Stream.str();

    SinkState & state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink)
    {
      state.sink(message);
    }
    else
    {
      WriteToConsole(message);
    }
  }
  catch (...)
  {
    // A sink that fails must not end the program from a destructor; the message is lost.
  }
}

PseudoStream & PseudoStream::operator()(const char * tag)
{
  if (!m_Disabled)
  {
    m_Tag = tag ? tag : "";
  }
  return *this;
}

Sink SetSink(Sink sink)
{
  SinkState & state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::swap(state.sink, sink);
  return sink;
}

void SetMinimumLevel(int level)
{
  MinimumLevel().store(level);
}

int GetMinimumLevel()
{
  return MinimumLevel().load();
}

ScopedCapture::ScopedCapture()
  : m_Previous(SetSink([this](const Message & message) { m_Messages.push_back(message); }))
{}

ScopedCapture::~ScopedCapture()
{
  SetSink(std::move(m_Previous));
}

std::string ScopedCapture::Text() const
{
  std::string text;
  for (const Message & message : m_Messages)
  {
    text += message.text;
    text += '\n';
  }
  return text;
}
} // namespace quolog
