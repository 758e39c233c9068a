#ifndef ORVSDITKSTREAMINGHELPER_H
#define ORVSDITKSTREAMINGHELPER_H

// Points, vectors and square matrices of ITK as structured data: a fixed array is an element with
// one "Value" sub element per component ("Row" = index), a matrix one with a "Value" per entry
// ("Row", "Column"). Numbers are written with 10 significant digits and read by stream extraction.
// The readers take the values from outside: every index must lie below N and name its component
// once, so that the result holds exactly what the element says.

#include "orvconvert.h"
#include "orvexceptionmacros.h"
#include "orvsdelement.h"

#include <sstream>
#include <string>
#include <vector>

namespace orv
{
  namespace structuredData
  {
    namespace detail
    {
      /** The number of a value text as a stream reads it; 0 when the text holds none. */
      inline double readStreamedDouble(const std::string &text)
      {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        double value = 0.0;
        stream >> value;
        return value;
      }
    } // namespace detail

    /** A point or vector (N = TValue::Dimension) from its fixed-array element. */
    template <typename TValue>
    TValue streamSDToITKFixedArray(const Element *element)
    {
      constexpr unsigned int N = TValue::Dimension;
      if (element == nullptr)
        orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                "Cannot convert structured data into itk fixed array. Structured element is missing.");
      if (element->getSubElementsCount() != N)
        orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                "Error: convert structured data into itk fixed array. Reason: matrix has wrong number of elements. Expected: "
                                  << N << "; found: " << element->getSubElementsCount());
      TValue result;
      bool named[N] = {};
      for (auto position = element->getSubElementBegin(); position != element->getSubElementEnd(); ++position)
      {
        const std::string &rowText = (*position)->getAttribute("Row");
        const unsigned int row = ::orv::core::convert::toUInt(rowText);
        if (row >= N)
          orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                  "Error: convert structured data into itk fixed array. Reason: index out of range. Row: \""
                                    << rowText << "\"; expected an index below " << N);
        if (named[row])
          orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                  "Error: convert structured data into itk fixed array. Reason: component named twice. Row: "
                                    << row);
        named[row] = true;
        result[row] = detail::readStreamedDouble((*position)->getValue());
      }
      return result;
    }

    /** An N x N matrix from its matrix element; entry (Row, Column). */
    template <typename TMatrix>
    TMatrix streamSDToITKMatrix(const Element *element)
    {
      constexpr unsigned int N = TMatrix::RowDimensions;
      static_assert(TMatrix::ColumnDimensions == N, "square matrices only");
      if (element == nullptr)
        orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                "Cannot convert structured data into itk matrix. Structured element is missing.");
      if (element->getSubElementsCount() != N * N)
        orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                "Error: convert structured data into itk matrix. Reason: matrix has wrong number of elements. Expected: "
                                  << N * N << "; found: " << element->getSubElementsCount());
      TMatrix result;
      result.Fill(0.0);
      bool named[N][N] = {};
      for (auto position = element->getSubElementBegin(); position != element->getSubElementEnd(); ++position)
      {
        const Element &entry = **position;
        if (entry.getTag() != "Value")
          orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                  "Error: convert structured data into itk matrix. Reason: contains wrong sub elements, only \"Value\" os allowed. Wrong sub element tag: "
                                    << entry.getTag());
        const std::string &rowText = entry.getAttribute("Row");
        const std::string &columnText = entry.getAttribute("Column");
        const unsigned int row = ::orv::core::convert::toUInt(rowText);
        const unsigned int column = ::orv::core::convert::toUInt(columnText);
        if (row >= N || column >= N)
          orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                  "Error: convert structured data into itk matrix. Reason: index out of range. Row: \""
                                    << rowText << "\"; Column: \"" << columnText << "\"; expected indices below " << N);
        if (named[row][column])
          orvExceptionStaticMacro(::orv::core::ExceptionObject,
                                  "Error: convert structured data into itk matrix. Reason: entry named twice. Row: "
                                    << row << "; Column: " << column);
        named[row][column] = true;
        result[row][column] = detail::readStreamedDouble(entry.getValue());
      }
      return result;
    }

    /** A "FixedArray" element with one "Value" per component. */
    template <typename TValue>
    Element::Pointer writeFixedArrayAsSD(const TValue &value)
    {
      Element::Pointer element = Element::New();
      element->setTag("FixedArray");
      for (unsigned int row = 0; row < TValue::Dimension; ++row)
      {
        Element::Pointer entry = Element::createElement("Value", ::orv::core::convert::toStr(static_cast<double>(value[row]), 10));
        entry->setAttribute("Row", ::orv::core::convert::toStr(row));
        element->addSubElement(entry);
      }
      return element;
    }

    /** A "Matrix" element with one "Value" per entry, row by row. */
    template <typename TMatrix>
    Element::Pointer writeMatrixAsSD(const TMatrix &matrix)
    {
      Element::Pointer element = Element::New();
      element->setTag("Matrix");
      for (unsigned int row = 0; row < TMatrix::RowDimensions; ++row)
        for (unsigned int column = 0; column < TMatrix::ColumnDimensions; ++column)
        {
          Element::Pointer entry =
            Element::createElement("Value", ::orv::core::convert::toStr(static_cast<double>(matrix[row][column]), 10));
          entry->setAttribute("Column", ::orv::core::convert::toStr(column));
          entry->setAttribute("Row", ::orv::core::convert::toStr(row));
          element->addSubElement(entry);
        }
      return element;
    }
  } // namespace structuredData
} // namespace orv

#endif
