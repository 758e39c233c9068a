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
    /** Writes feature results as a table of ";"-terminated cells, appended to a file when the writer
     *  is destroyed. Layouts (mode): 0 one row per measurement, 1 one column per measurement,
     *  2 one row per feature with the subject information in front of each feature name. */
    class FeatureResultWritter
    {
    public:
      /** Opens `fileName` for appending (created when missing); throws vexo::Exception when it
       *  cannot be opened. Nothing is written before destruction. */
      FeatureResultWritter(std::string fileName, int mode);
      /** Appends the finished rows to the file. A failed write is logged, never thrown. */
      ~FeatureResultWritter();

      FeatureResultWritter(const FeatureResultWritter &) = delete;
      FeatureResultWritter &operator=(const FeatureResultWritter &) = delete;

      /** Numbers added afterwards use `decimalPoint` instead of "."; earlier cells keep theirs. */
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
      // Kept for the message of a failed write.
      std::string m_FileName;
    };
  } // namespace cl
} // namespace vexo

#endif
