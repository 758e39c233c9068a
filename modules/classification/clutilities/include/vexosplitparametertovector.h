#ifndef VEXOSPLITPARAMETERTOVECTOR_H
#define VEXOSPLITPARAMETERTOVECTOR_H

#include <string>
#include <vector>

namespace vexo
{
  namespace cl
  {
    /** Cuts `value` at every `separator` and reads each piece as a decimal number ("C" format):
     *  leading whitespace is skipped and characters after the number are ignored ("2.5abc" gives 2.5).
     *  An empty text gives an empty list and a separator at the very end adds no piece.
     *  Throws vexo::Exception for a piece that is empty, blank, does not start with a number
     *  or holds a number out of range. */
    std::vector<double> splitDouble(std::string value, char separator);

    /** As splitDouble with a decimal integer per piece ("3.7" gives 3). */
    std::vector<int> splitInt(std::string value, char separator);

    /** As splitDouble with the first whitespace-delimited word of each piece ("x y" gives "x").
     *  Throws vexo::Exception for a piece that is empty or blank. */
    std::vector<std::string> splitString(std::string value, char separator);
  } // namespace cl
} // namespace vexo

#endif
