#ifndef ORVREGISTRATIONTESTHELPERS_H
#define ORVREGISTRATIONTESTHELPERS_H

// Registration files and field files for the tests of the registration file reading, written by
// the tests themselves.

#include "orvcoretesthelpers.h"

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkVector.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace orvtest
{
  namespace fs = std::filesystem;

  inline void WriteText(const fs::path &path, const std::string &text)
  {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  /** A registration document holding the given level-2 elements (kernels and tags). */
  inline std::string RegistrationXml(const std::string &content) { return "<Registration>" + content + "</Registration>"; }

  /** A kernel element: "ID", the dimension attributes, the "KernelType" and further content. */
  inline std::string Kernel(const std::string &id, unsigned int input, unsigned int output, const std::string &type,
                            const std::string &content = "")
  {
    return "<Kernel ID='" + id + "' InputDimensions='" + std::to_string(input) + "' OutputDimensions='" + std::to_string(output) +
           "'><KernelType>" + type + "</KernelType>" + content + "</Kernel>";
  }

  /** A 2-D matrix-model kernel: the matrix row by row and the offset. */
  inline std::string Matrix2D(const std::string &id, const double (&m)[4], const double (&t)[2])
  {
    std::string content = "<Matrix>";
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        content += "<Value Row='" + std::to_string(r) + "' Column='" + std::to_string(c) + "'>" + std::to_string(m[2 * r + c]) + "</Value>";
    content += "</Matrix><Offset><Value Row='0'>" + std::to_string(t[0]) + "</Value><Value Row='1'>" + std::to_string(t[1]) + "</Value></Offset>";
    return Kernel(id, 2, 2, "MatrixModelKernel", content);
  }

  /** The identity as a matrix-model kernel of dimension D. */
  inline std::string IdentityKernel(const std::string &id, unsigned int dimension)
  {
    std::string content = "<Matrix>";
    for (unsigned int r = 0; r < dimension; ++r)
      for (unsigned int c = 0; c < dimension; ++c)
        content += "<Value Row='" + std::to_string(r) + "' Column='" + std::to_string(c) + "'>" + (r == c ? "1" : "0") + "</Value>";
    content += "</Matrix><Offset>";
    for (unsigned int r = 0; r < dimension; ++r)
      content += "<Value Row='" + std::to_string(r) + "'>0</Value>";
    return Kernel(id, dimension, dimension, "MatrixModelKernel", content + "</Offset>");
  }

  /** A field kernel of dimension D naming a field file. */
  inline std::string FieldKernel(const std::string &id, unsigned int dimension, const std::string &path,
                                 const std::string &nullSettings = "<UseNullPoint>0</UseNullPoint>")
  {
    return Kernel(id, dimension, dimension, "ExpandedFieldKernel", "<FieldPath>" + path + "</FieldPath>" + nullSettings);
  }

  inline std::string Tag(const std::string &name, const std::string &value)
  {
    return "<Tag Name='" + name + "'>" + value + "</Tag>";
  }

  /** A field of D-component vectors of D dimensions, origin 0, spacing 1, written through ITK (the
   *  extension chooses the format); `vector` gives each pixel's vector from its index. */
  template <unsigned int D>
  void WriteField(const fs::path &path, unsigned int size,
                  const std::function<itk::Vector<double, D>(const itk::Index<D> &)> &vector)
  {
    using Field = itk::Image<itk::Vector<double, D>, D>;
    auto field = Field::New();
    typename Field::SizeType sizes;
    sizes.Fill(size);
    field->SetRegions(sizes);
    field->Allocate();
    for (itk::ImageRegionIteratorWithIndex<Field> it(field, field->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(vector(it.GetIndex()));
    fs::create_directories(path.parent_path());
    auto writer = itk::ImageFileWriter<Field>::New();
    writer->SetInput(field);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** A field that shifts every point by (1, ..., D). */
  template <unsigned int D>
  void WriteShiftField(const fs::path &path, unsigned int size = 4)
  {
    WriteField<D>(path, size, [](const itk::Index<D> &) {
      itk::Vector<double, D> shift;
      for (unsigned int i = 0; i < D; ++i)
        shift[i] = i + 1.0;
      return shift;
    });
  }
} // namespace orvtest

#endif
