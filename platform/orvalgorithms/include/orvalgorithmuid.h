#ifndef ORVALGORITHMUID_H
#define ORVALGORITHMUID_H

#include <string>

namespace orv
{
  namespace algorithm
  {
    /** The identity of a registration algorithm as its library reports it: the name under which the
     *  algorithm is listed and chosen. */
    class UID
    {
    public:
      explicit UID(std::string name = std::string()) : m_Name(std::move(name)) {}

      const std::string &getName() const { return m_Name; }
      /** The UID as text, as views show it: the name. */
      std::string toStr() const { return m_Name; }

    private:
      std::string m_Name;
    };
  } // namespace algorithm
} // namespace orv

#endif
