#ifndef ORVCONVERT_H
#define ORVCONVERT_H

#include <string>

namespace orv
{
  namespace core
  {
    /** Numbers and flags to text and back, in the classic locale's formats. Only fileContentToStr
     *  throws. */
    namespace convert
    {
      std::string toStr(const int &value);
      std::string toStr(const unsigned int &value);
      std::string toStr(const long &value);
      std::string toStr(const unsigned long &value);
      /** `precision` significant digits, trailing zeros and the point kept ("%#.*g"). */
      std::string toStr(const float &value, int precision);
      std::string toStr(const double &value, int precision);
      std::string toStr(const bool &value);
      std::string toStr(const std::string &value);

      /** False for exactly "0", "false", "FALSE" and "False"; true otherwise. */
      bool toBool(const std::string &text);
      int toInt(const std::string &text);
      double toDouble(const std::string &text);
      float toFloat(const std::string &text);
      long toLong(const std::string &text);
      unsigned int toUInt(const std::string &text);
      unsigned long toULong(const std::string &text);

      bool isADouble(const std::string &text);
      /** Only the canonical decimal form of an int passes. */
      bool isAInt(const std::string &text);
      bool isALong(const std::string &text);

      /** The whole content of a regular file; the empty text when it cannot be opened. */
      std::string fileContentToStr(const std::string &path);
    } // namespace convert
  } // namespace core
} // namespace orv

#endif
