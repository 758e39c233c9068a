#ifndef VEXOFEATURERESULTWRITTER_H
#define VEXOFEATURERESULTWRITTER_H

#include "vexofeaturevaluelist.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vexo
{
  namespace cl
  {
    /** Writes feature results as a table of ";"-terminated cells, appended to a file by Close().
     *  Layouts (mode): 0 one row per measurement, 1 one column per measurement, 2 one row per
     *  feature with the subject information in front of each feature name.
     *
     *  A program that writes a table calls Close() before it reports success: a failed write (a
     *  full disk) then throws, and the table file keeps the content it had before. The destructor
     *  closes a writer that was not closed and can only log a failure. */
    class FeatureResultWritter
    {
    public:
      /** Opens `fileName` for appending (created when missing); throws vexo::Exception when it
       *  cannot be opened. Nothing is written before Close(). */
      FeatureResultWritter(std::string fileName, int mode);
      /** Closes the writer if Close() was not called; a failed write is logged, never thrown. */
      ~FeatureResultWritter();

      FeatureResultWritter(const FeatureResultWritter &) = delete;
      FeatureResultWritter &operator=(const FeatureResultWritter &) = delete;

      /** Appends the finished rows to the file, flushes and closes it. Throws vexo::Exception
       *  naming the file when a byte could not be written; a part of the rows that did reach the
       *  file is cut off again, and a file this writer created is removed. Later calls do nothing. */
      void Close();

      /** Whether `decimalPoint` can stand in numbers: not the cell separator ";" and no line break. */
      static bool IsUsableDecimalPoint(char decimalPoint);

      /** Numbers added afterwards use `decimalPoint` instead of "."; earlier cells keep theirs.
       *  Throws vexo::Exception for a decimal point that IsUsableDecimalPoint refuses. */
      void SetDecimalPoint(char decimalPoint);

      void AddColumn(std::string value);
      /** Adds a number in the default stream format: 6 significant digits, no grouping. */
      void AddColumn(double value);
      /** Adds `endName` as the last cell and ends the current measurement. */
      void NewRow(std::string endName);

      void AddSubjectInformation(std::string value);

      /** A header row of the feature names; written only while no result has been added. */
      void AddHeader(std::string description, int sliceNumber, FeatureValueList features, bool withHeader,
                     bool withDescription);
      void AddResult(std::string description, int sliceNumber, FeatureValueList features, bool withHeader,
                     bool withDescription);

    private:
      std::int32_t m_Mode;
      std::uint64_t m_CurrentLine = 0;
      int m_ResultCount = 0;
      std::string m_Separator = ";";
      std::ofstream m_Output;
      std::vector<std::string> m_Lines;
      std::string m_SubjectPrefix;
      bool m_ResetPrefix = false;
      bool m_UseDecimalPoint = false;
      char m_DecimalPoint = '.';
      // Kept for the message of a failed write, and to restore the file after one.
      std::string m_FileName;
      bool m_Created = false;
      bool m_Closed = false;
    };
  } // namespace cl
} // namespace vexo

#endif
