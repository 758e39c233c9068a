/*
 * Reads and writes a surface of one time step as a legacy VTK file. Both directions run a VTK
 * reader or writer with an error collector attached, because VTK reports faults through events and
 * not by exceptions; the collected text is then thrown. On reading, the file is checked before VTK
 * parses it and the resulting mesh is checked again before it becomes a Surface. On writing, VTK
 * only fills a string, which is stored in a separate step.
 */
#include "vexosurfacevtkio.h"

#include <vtkCallbackCommand.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataWriter.h>

#include <cmath>
#include <string>

#include "vexoexception.h"
#include "vexofilecontent.h"
#include "vexoiomimetypes.h"
#include "vexolegacyvtkfilecheck.h"
#include "vexosurface.h"

namespace vexo
{
  namespace
  {
    constexpr const char *Description = "Surface";

    /** Keeps the first error a VTK object reports instead of letting it go to standard error; its
     *  warnings are dropped. */
    class VtkErrors
    {
    public:
      // Warnings are observed as well, so that VTK does not print them; Collect then ignores them.
      explicit VtkErrors(vtkObject *object)
      {
        m_Command->SetClientData(this);
        m_Command->SetCallback(&VtkErrors::Collect);
        object->AddObserver(vtkCommand::ErrorEvent, m_Command);
        object->AddObserver(vtkCommand::WarningEvent, m_Command);
      }
      const std::string &First() const { return m_First; }

    private:
      static void Collect(vtkObject *, unsigned long event, void *client, void *callData)
      {
        auto *self = static_cast<VtkErrors *>(client);
        // Only the first error is kept; later ones do not overwrite it.
        if (event == vtkCommand::ErrorEvent && self->m_First.empty() && callData != nullptr)
        {
          // For "vtkPolyDataReader (0x55d0): Cannot read points" followed by line breaks, the text
          // after "): " is kept and its tail trimmed, leaving "Cannot read points".
          std::string text = static_cast<const char *>(callData);
          // VTK's text starts with its source file and line; the user needs only the message.
          const std::size_t message = text.find("): ");
          self->m_First = message == std::string::npos ? text : text.substr(message + 3);
          while (!self->m_First.empty() && (self->m_First.back() == '\n' || self->m_First.back() == ' '))
            self->m_First.pop_back();
          // Callers take an empty First() to mean success, so an error without text still needs
          // some words.
          if (self->m_First.empty())
            self->m_First = "VTK reported an error";
        }
      }

      vtkNew<vtkCallbackCommand> m_Command;
      std::string m_First;
    };

    // Checks the two arrays of a cell array: cell k uses the connectivity entries from offset k up
    // to offset k + 1. The offsets number one more than the cells. A null or empty cell array
    // passes.
    void CheckCells(vtkCellArray *cells, vtkIdType points, const char *kind)
    {
      if (cells == nullptr || cells->GetNumberOfCells() == 0)
        return;
      vtkDataArray *offsets = cells->GetOffsetsArray();
      vtkDataArray *connectivity = cells->GetConnectivityArray();
      const vtkIdType count = offsets->GetNumberOfTuples();
      const vtkIdType size = connectivity->GetNumberOfTuples();
      double previous = 0.0;
      // The offsets have to start at 0, never fall and end at the connectivity size. A triangle
      // and a quad give 0, 3, 7 with 7 entries; 0, 8, 7 is refused at the 8. Equal neighbours pass
      // and mean a cell without points.
      for (vtkIdType k = 0; k < count; ++k)
      {
        const double offset = offsets->GetComponent(k, 0);
        if ((k == 0 && offset != 0.0) || offset < previous || offset > static_cast<double>(size) || (k == count - 1 && offset != static_cast<double>(size)))
          vexoThrow() << "the " << kind << " have offsets out of order";
        previous = offset;
      }
      // Point ids run from 0 to points - 1, so in a mesh without points any id is refused.
      for (vtkIdType k = 0; k < size; ++k)
      {
        const double id = connectivity->GetComponent(k, 0);
        if (!(id >= 0.0 && id < static_cast<double>(points)))
          vexoThrow() << "the " << kind << " name the point " << id << " of " << points;
      }
    }

    // Goes through the abstract arrays, so that string arrays, which are no vtkDataArray, are
    // counted too. An array with too few tuples would be read past its end by code that indexes it
    // by point or cell.
    void CheckAttributes(vtkFieldData *attributes, vtkIdType tuples, const char *kind)
    {
      for (int k = 0; k < attributes->GetNumberOfArrays(); ++k)
        if (vtkAbstractArray *array = attributes->GetAbstractArray(k))
          if (array->GetNumberOfTuples() != tuples)
            vexoThrow() << "the " << kind << " attribute \"" << (array->GetName() ? array->GetName() : "") << "\" has "
                        << array->GetNumberOfTuples() << " tuples for " << tuples << " " << kind << "s";
    }

    /** What later filters rely on: finite points, cells of existing points, one attribute tuple per
     *  point or cell. */
    void CheckPolyData(vtkPolyData *mesh)
    {
      const vtkIdType points = mesh->GetNumberOfPoints();
      // A mesh without points may have no vtkPoints object at all, so GetPoints() is used only
      // when there are some.
      if (points > 0)
      {
        vtkDataArray *coordinates = mesh->GetPoints()->GetData();
        for (vtkIdType p = 0; p < points; ++p)
          for (int c = 0; c < 3; ++c)
            if (!std::isfinite(coordinates->GetComponent(p, c)))
              vexoThrow() << "the point " << p << " has a coordinate that is no finite number";
      }
      CheckCells(mesh->GetVerts(), points, "vertices");
      CheckCells(mesh->GetLines(), points, "lines");
      CheckCells(mesh->GetPolys(), points, "polygons");
      CheckCells(mesh->GetStrips(), points, "triangle strips");
      CheckAttributes(mesh->GetPointData(), points, "point");
      // Cell attributes span all four kinds of cells, so their tuples are compared with the total
      // and not with one cell array.
      CheckAttributes(mesh->GetCellData(), mesh->GetNumberOfCells(), "cell");
    }
  } // namespace

  SurfaceVtkIO::SurfaceVtkIO() : AbstractFileIO(Surface::GetStaticNameOfClass())
  {
    const std::string name = IOMimeTypes::DEFAULT_BASE_NAME() + ".surface.vtk";
    CustomMimeType mimeType(name);
    mimeType.SetComment("VTK legacy polydata");
    mimeType.SetCategory("Surfaces");
    mimeType.AddExtension(Extension);
    // The reader and the writer side each have a mime type. Both get the same one, and
    // GetWriterConfidenceLevel relies on its extension.
    AbstractFileReader::SetMimeType(mimeType);
    AbstractFileWriter::SetMimeType(mimeType);
    this->SetReaderDescription(Description);
    this->SetWriterDescription(Description);
  }

  SurfaceVtkIO::SurfaceVtkIO(const SurfaceVtkIO &other) = default;

  SurfaceVtkIO::~SurfaceVtkIO() = default;

  IFileIO::ConfidenceLevel SurfaceVtkIO::GetWriterConfidenceLevel() const
  {
    // Only ".vtk" files: a surface saved as "x.stl" would otherwise be a legacy VTK file by that name.
    const bool vtkFile = !AbstractFileWriter::GetMimeType().GetMatchingExtension(this->GetOutputLocation()).empty();
    return vtkFile && dynamic_cast<const Surface *>(this->GetInput()) != nullptr ? Supported : Unsupported;
  }

  std::vector<BaseData::Pointer> SurfaceVtkIO::Read()
  {
    const std::string path = this->GetLocalFileName();
    // Has to come before the VTK reader, which should only see a file that passed this check.
    detail::CheckLegacyPolyDataFile(path);

    auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
    const VtkErrors errors(reader);
    reader->SetFileName(path.c_str());
    reader->Update();
    // Update returns nothing, so the collected error is what tells that reading failed.
    if (!errors.First().empty())
      vexoThrow() << errors.First();
    if (reader->GetOutput() == nullptr)
      vexoThrow() << "VTK read no mesh";
    // The surface keeps the mesh, not the reader's pipeline.
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    // A shallow copy shares the arrays with the reader's output and costs little; the arrays live
    // on after the reader is gone.
    mesh->ShallowCopy(reader->GetOutput());
    CheckPolyData(mesh);

    auto surface = Surface::New();
    surface->SetVtkPolyData(mesh);
    return {surface.GetPointer()};
  }

  void SurfaceVtkIO::Write()
  {
    const auto *surface = dynamic_cast<const Surface *>(this->GetInput());
    if (surface == nullptr)
      vexoThrow() << "the data is not a surface";
    // Refused rather than cut down, since writing step 0 alone would silently lose the others.
    if (surface->GetTimeSteps() > 1)
      vexoThrow() << "a .vtk file holds one time step, the surface has " << surface->GetTimeSteps();
    vtkSmartPointer<vtkPolyData> mesh = surface->GetVtkPolyData(0);
    // A surface without a mesh is written as an empty polydata, so the writer still has an input.
    if (mesh == nullptr)
      mesh = vtkSmartPointer<vtkPolyData>::New();

    // The file is made in memory and written with checks of our own: VTK's writer does not see
    // every failed write.
    auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
    const VtkErrors errors(writer);
    writer->SetInputData(mesh);
    writer->SetFileTypeToBinary();
    writer->WriteToOutputStringOn();
    // Both signs are needed: the return value may report a failure for which no error text was
    // collected, and an error event counts even when the writer returns 1.
    if (writer->Write() != 1 || !errors.First().empty())
      vexoThrow() << (errors.First().empty() ? std::string("VTK could not write the mesh") : errors.First());
    // Reached only with complete content, so a failure inside VTK leaves the output location
    // untouched.
    WriteFileContent(this->GetOutputLocation(), writer->GetOutputStdString());
  }
} // namespace vexo
