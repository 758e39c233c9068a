#include "vexosplitparametertovector.h"

#include <locale>
#include <sstream>
#include <type_traits>

#include "vexoexception.h"

namespace
{
  bool IsBlank(const std::string &piece)
  {
    return piece.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
  }

  /** Cuts `text` as a line reader does and reads each piece with formatted extraction in the "C"
   *  locale. An empty or blank piece is refused rather than silently repeating its neighbour. */
  template <typename T>
  std::vector<T> Split(const std::string &text, char separator)
  {
    std::vector<T> result;
    std::istringstream input(text);
    std::string piece;
    std::size_t number = 0;
    while (std::getline(input, piece, separator))
    {
      ++number;
      if (IsBlank(piece))
        vexoThrow() << "Empty entry " << number << " in the list \"" << text << "\" separated by '" << separator << "'";
      std::istringstream reader(piece);
      reader.imbue(std::locale::classic());
      T element{};
      reader >> element;
      if (reader.fail())
      {
        // Extraction leaves 0 when nothing was read and the type's limit when the number overflows.
        const bool overflow = std::is_arithmetic_v<T> && !(element == T{});
        vexoThrow() << "Entry " << number << " (\"" << piece << "\") in the list \"" << text << "\" "
                    << (overflow ? "is out of range" : "does not start with a number");
      }
      result.push_back(element);
    }
    return result;
  }
} // namespace

std::vector<double> vexo::cl::splitDouble(std::string value, char separator)
{
  return Split<double>(value, separator);
}

std::vector<int> vexo::cl::splitInt(std::string value, char separator)
{
  return Split<int>(value, separator);
}

std::vector<std::string> vexo::cl::splitString(std::string value, char separator)
{
  return Split<std::string>(value, separator);
}
