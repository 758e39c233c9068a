/*
 * Collects the cells of a feature table as lines of text in memory and appends them to a file on
 * closing. Headers and results pass through AddColumn and end with NewRow; the line index these
 * two share decides where the next cell lands. Mode 0 writes a measurement as a row, mode 1 as a
 * column, and mode 2 writes one row per feature. The file is opened in the constructor, but its
 * content is written in Close, which the destructor calls as well.
 */
#include "vexofeatureresultwritter.h"

#include <filesystem>
#include <iostream>
#include <locale>
#include <sstream>
#include <system_error>

#include "quolog.h"
#include "vexoexception.h"
#include "vexoregularfile.h"

namespace
{
  /** Numeric punctuation of the "C" locale with another decimal point. */
  template <typename CharT>
  class punct_facet : public std::numpunct<CharT>
  {
  public:
    explicit punct_facet(CharT decimalPoint) : m_DecimalPoint(decimalPoint) {}

  protected:
    CharT do_decimal_point() const override { return m_DecimalPoint; }

  private:
    CharT m_DecimalPoint;
  };

  constexpr const char *EndOfMeasurement = "EndOfMeasurement";
} // namespace

namespace vexo
{
  namespace cl
  {
    FeatureResultWritter::FeatureResultWritter(std::string fileName, int mode)
      : m_Mode(mode), m_Lines(1), m_FileName(std::move(fileName))
    {
      std::error_code error;
      // Must be asked before the file is opened, since opening for appending creates it. Close
      // uses the answer to choose between removing and shortening the file after a failure.
      m_Created = !std::filesystem::exists(m_FileName, error);
      // Opening a named pipe for writing waits for a reader; a socket cannot be opened, and a
      // table appended to a device is no table.
      if (!SpecialFileKind(m_FileName).empty())
        vexoThrow() << "Cannot open the feature table \"" << m_FileName << "\" for appending: it " << RegularFileProblem(m_FileName);
      m_Output.open(m_FileName, std::ios::out | std::ios::app);
      if (!m_Output.is_open())
        vexoThrow() << "Cannot open the feature table \"" << m_FileName << "\" for appending";
    }

    FeatureResultWritter::~FeatureResultWritter()
    {
      // An exception leaving a destructor would end the program, so a failure is only logged here.
      // A caller that has to react to it must call Close itself.
      try
      {
        this->Close();
      }
      catch (const std::exception &)
      {
        QUOLOG_ERROR << "Could not write the feature table \"" << m_FileName << "\"";
      }
    }

    void FeatureResultWritter::Close()
    {
      if (m_Closed)
        return;
      // Set before writing, so that the destructor does not append the rows a second time after a
      // failed Close.
      m_Closed = true;
      // What the file held before, so that a failed append can be cut off again. Other files
      // (a device, a pipe) cannot be cut.
      std::error_code error;
      const bool regular = std::filesystem::is_regular_file(m_FileName, error);
      const std::uintmax_t sizeBefore = regular ? std::filesystem::file_size(m_FileName, error) : 0;
      // The last line is the one the last row end opened: only finished rows reach the file.
      for (std::size_t i = 0; i + 1 < m_Lines.size() && m_Output; ++i)
        m_Output << m_Lines[i] << '\n';
      m_Output.flush();
      // The state is read before and after closing, because the close can fail by itself.
      const bool written = !m_Output.fail();
      m_Output.close();
      if (written && !m_Output.fail())
        return;
      if (regular && m_Created)
        std::filesystem::remove(m_FileName, error);
      else if (regular)
        std::filesystem::resize_file(m_FileName, sizeBefore, error);
      vexoThrow() << "Could not write the feature table \"" << m_FileName << "\" (is the disk full?); "
                  << (m_Created ? "it was not created" : "it keeps its earlier content");
    }

    bool FeatureResultWritter::IsUsableDecimalPoint(char decimalPoint)
    {
      // A semicolon would split a number into two cells, a line break into two lines.
      return decimalPoint != ';' && decimalPoint != '\n' && decimalPoint != '\r';
    }

    void FeatureResultWritter::SetDecimalPoint(char decimalPoint)
    {
      if (!IsUsableDecimalPoint(decimalPoint))
        vexoThrow() << "The decimal point must differ from the cell separator \";\" and from a line break";
      m_UseDecimalPoint = true;
      m_DecimalPoint = decimalPoint;
    }

    void FeatureResultWritter::AddColumn(std::string value)
    {
      // In the row layouts the line index moves only in NewRow; in the column layout each cell
      // moves it.
      if (m_Mode == 0 || m_Mode == 2)
      {
        m_Lines[m_CurrentLine] += value + m_Separator;
        return;
      }
      // Column layout: line 0 stays empty; cell i of a measurement goes to line i.
      ++m_CurrentLine;
      // Only a measurement with more cells than the earlier ones adds lines; otherwise its cells
      // go to the right of those already there.
      while (m_Lines.size() <= m_CurrentLine)
        m_Lines.emplace_back();
      m_Lines[m_CurrentLine] += value + m_Separator;
    }

    void FeatureResultWritter::AddColumn(double value)
    {
      std::ostringstream text;
      // The locale owns the facet and deletes it. Without a chosen decimal point the classic
      // locale keeps the global locale out of the file. The stream's default precision applies in
      // both cases: 1234.5678 is written as 1234.57.
      if (m_UseDecimalPoint)
        text.imbue(std::locale(std::cout.getloc(), new punct_facet<char>(m_DecimalPoint)));
      else
        text.imbue(std::locale::classic());
      text << value;
      this->AddColumn(text.str());
    }

    void FeatureResultWritter::NewRow(std::string endName)
    {
      this->AddColumn(std::move(endName));
      if (m_Mode == 0 || m_Mode == 2)
      {
        // Opens the next line at once. It stays empty until a cell follows, and Close leaves the
        // last line out.
        ++m_CurrentLine;
        while (m_Lines.size() <= m_CurrentLine)
          m_Lines.emplace_back();
      }
      else
      {
        // The next measurement starts again at the top and becomes a further column.
        m_CurrentLine = 0;
      }
    }

    void FeatureResultWritter::AddSubjectInformation(std::string value)
    {
      // The cast makes a negative mode a large number, which therefore takes the prefix path below
      // like mode 2.
      if (static_cast<std::uint32_t>(m_Mode) <= 1)
      {
        this->AddColumn(std::move(value));
        return;
      }
      // The old prefix is dropped only when a new value arrives after a result, so consecutive
      // results without new subject information share one prefix.
      if (m_ResetPrefix)
        m_SubjectPrefix.clear();
      m_SubjectPrefix += value + m_Separator;
      m_ResetPrefix = false;
    }

    void FeatureResultWritter::AddHeader(std::string, int sliceNumber, FeatureValueList features, bool withHeader,
                                         bool withDescription)
    {
      // Once a result has been added, further headers are ignored, so a caller can pass one along
      // with each result.
      if (!withHeader || m_ResultCount != 0)
        return;
      if (withDescription)
        this->AddColumn(std::string("Description"));
      if (sliceNumber >= 0)
        this->AddColumn(std::string("SliceNumber"));
      for (const auto &feature : features)
        this->AddColumn(feature.first);
      this->NewRow(EndOfMeasurement);
    }

    void FeatureResultWritter::AddResult(std::string description, int sliceNumber, FeatureValueList features, bool,
                                         bool withDescription)
    {
      // Each feature becomes a row of its own: description, slice number, prefixed name, value and
      // an empty end cell. The result count rises per feature here, and per measurement in the
      // other modes.
      if (m_Mode == 2)
      {
        for (const auto &feature : features)
        {
          if (withDescription)
            this->AddColumn(description);
          if (sliceNumber >= 0)
            this->AddColumn(static_cast<double>(sliceNumber));
          this->AddColumn(m_SubjectPrefix + feature.first);
          this->AddColumn(feature.second);
          this->NewRow("");
          ++m_ResultCount;
        }
        m_ResetPrefix = true;
        return;
      }
      // The cells must follow the order of AddHeader, or the values end up under the wrong names.
      if (withDescription)
        this->AddColumn(description);
      if (sliceNumber >= 0)
        this->AddColumn(static_cast<double>(sliceNumber));
      for (const auto &feature : features)
        this->AddColumn(feature.second);
      this->NewRow(EndOfMeasurement);
      ++m_ResultCount;
    }
  } // namespace cl
} // namespace vexo
