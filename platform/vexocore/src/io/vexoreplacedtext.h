#ifndef VEXOREPLACEDTEXT_H
#define VEXOREPLACEDTEXT_H

#include <string>

namespace vexo
{
  namespace detail
  {
    /** `text` with every occurrence of `from` replaced by `to`: a message of a writer that wrote to
     *  a temporary path, told with the path the user gave. */
    inline std::string ReplacedAll(std::string text, const std::string &from, const std::string &to)
    {
      if (from.empty())
        return text;
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
      return text;
    }
  } // namespace detail
} // namespace vexo

#endif
