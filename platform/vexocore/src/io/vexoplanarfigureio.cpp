/*
 * Converts a planar figure to and from a small XML text: a plane given by an origin and two axes,
 * and a polygon of 2D points. For reading, Read hands a fresh handler to the XML reader;
 * StartElement checks and stores the elements it is given, and Figure then tests completeness and
 * builds the result. For writing, Write assembles the whole text in memory before passing it on
 * for output. Both directions share the tag names, the format version and the minimum point count,
 * so a change to any of these alters what is written and what is accepted.
 */
#include "vexoplanarfigureio.h"

#include <charconv>

#include "vexoexception.h"
#include "vexofilecontent.h"
#include "vexoiomimetypes.h"
#include "vexoplanarfigure.h"
#include "vexoxmlelementreader.h"

namespace vexo
{
  namespace
  {
    constexpr const char *Description = "Planar figure";
    const std::string RootTag = "planarfigure";
    const std::string PlaneTag = "plane";
    const std::string OriginTag = "origin";
    const std::string AxisTag = "axis";
    const std::string PolygonTag = "polygon";
    const std::string PointTag = "point";
    const std::string FormatVersion = "1";
    constexpr std::size_t FewestPoints = 3;

    class PlanarFigureElements : public XmlElementHandler
    {
    public:
      void StartElement(const std::string &name, const XmlAttributes &attributes, const std::vector<std::string> &parents) override
      {
        // The list of enclosing elements ends with the direct parent and is empty only for the
        // root. Checking its length and last entry is enough to fix the full path, because a wrong
        // root or a misplaced plane or polygon has already thrown. It also means the final branch
        // can call parents.back() on a list that has an entry.
        if (parents.empty())
        {
          if (name != RootTag)
            vexoThrow() << "the root element is <" << name << ">, not <" << RootTag << ">";
          RequireKnownAttributes(name, attributes, {"version"});
          const std::string &version = RequiredAttribute(name, attributes, "version");
          // Versions are compared as text, so "1.0" or "01" is refused although it equals 1 as a
          // number.
          if (version != FormatVersion)
            vexoThrow() << "the planar-figure format version \"" << version << "\" is not known (known: " << FormatVersion << ")";
        }
        else if (parents.size() == 1 && (name == PlaneTag || name == PolygonTag))
        {
          RequireKnownAttributes(name, attributes, {});
          // The reference picks the counter to raise. Without the limit on polygons, the points of
          // a second one would be appended to the first.
          int &seen = name == PlaneTag ? m_Planes : m_Polygons;
          if (++seen > 1)
            vexoThrow() << "the element <" << name << "> occurs twice";
        }
        else if (parents.size() == 2 && parents.back() == PlaneTag && (name == OriginTag || name == AxisTag))
        {
          RequireKnownAttributes(name, attributes, {"x", "y", "z"});
          Vector3D value;
          value[0] = ParseFiniteCoordinate("x", RequiredAttribute(name, attributes, "x"));
          value[1] = ParseFiniteCoordinate("y", RequiredAttribute(name, attributes, "y"));
          value[2] = ParseFiniteCoordinate("z", RequiredAttribute(name, attributes, "z"));
          if (name == OriginTag)
          {
            if (++m_Origins > 1)
              vexoThrow() << "the plane has more than one <" << OriginTag << ">";
            origin = value;
          }
          else
          {
            // Tested before the store, so the index is 0 or 1 and stays inside the array. Axes
            // carry no label: the first in the file becomes axes[0], the second axes[1].
            if (m_Axes == 2)
              vexoThrow() << "the plane has more than two <" << AxisTag << "> elements";
            axes[m_Axes++] = value;
          }
        }
        else if (parents.size() == 2 && parents.back() == PolygonTag && name == PointTag)
        {
          RequireKnownAttributes(name, attributes, {"u", "v"});
          PlanarFigure::Point2D point;
          point[0] = ParseFiniteCoordinate("u", RequiredAttribute(name, attributes, "u"));
          point[1] = ParseFiniteCoordinate("v", RequiredAttribute(name, attributes, "v"));
          polygon.push_back(point);
        }
        else
          vexoThrow() << "the element <" << name << "> is not expected inside <" << parents.back() << ">";
      }

      /** The figure, once the whole file has been read. */
      PlanarFigure::Pointer Figure() const
      {
        // Only lower bounds are needed here, since StartElement throws on a surplus plane, origin
        // or axis.
        if (m_Planes == 0 || m_Origins == 0 || m_Axes < 2)
          vexoThrow() << "the file needs a <" << PlaneTag << "> with one <" << OriginTag << "> and two <" << AxisTag << "> elements";
        // This also covers a file with no polygon element: the list is then empty and the message
        // reports 0 points.
        if (polygon.size() < FewestPoints)
          vexoThrow() << "the polygon has " << polygon.size() << " points; a closed polygon needs at least " << FewestPoints;
        auto figure = PlanarFigure::New();
        Point3D planeOrigin;
        for (unsigned int k = 0; k < 3; ++k)
          planeOrigin[k] = origin[k];
        figure->SetPlane(planeOrigin, axes[0], axes[1]);
        figure->SetPolygon(polygon);
        return figure;
      }

      // Origin and axes mean something only once the counters below show they were read; Figure
      // checks that before using them.
      Vector3D origin;
      Vector3D axes[2];
      PlanarFigure::PolygonType polygon;

    private:
      int m_Planes = 0;
      int m_Polygons = 0;
      int m_Origins = 0;
      int m_Axes = 0;
    };

    /** The shortest text that reads back as exactly `value`. */
    std::string Number(double value)
    {
      // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so
      // 32 are enough. The result has no terminating null, hence the string built from the start
      // and end pointers. The decimal separator is a point in every locale.
      char text[32];
      const auto written = std::to_chars(text, text + sizeof(text), value);
      return std::string(text, written.ptr);
    }

    // Builds one empty element with an attribute per value: "point" with the values 1.5 and -2 and
    // the names u and v gives u="1.5" v="-2". Both arrays must hold at least `count` entries.
    std::string Coordinates(const char *element, const double *values, const char *const *names, unsigned int count)
    {
      std::string line = std::string("<") + element;
      for (unsigned int k = 0; k < count; ++k)
        line += std::string(" ") + names[k] + "=\"" + Number(values[k]) + "\"";
      return line + "/>\n";
    }
  } // namespace

  PlanarFigureIO::PlanarFigureIO() : AbstractFileIO(PlanarFigure::GetStaticNameOfClass())
  {
    CustomMimeType mimeType(IOMimeTypes::DEFAULT_BASE_NAME() + ".planarfigure");
    mimeType.SetCategory("Planar figures");
    mimeType.SetComment("Planar figure");
    mimeType.AddExtension(Extension);
    AbstractFileReader::SetMimeType(mimeType);
    AbstractFileWriter::SetMimeType(mimeType);
    this->SetReaderDescription(Description);
    this->SetWriterDescription(Description);
  }

  PlanarFigureIO::PlanarFigureIO(const PlanarFigureIO &other) = default;

  PlanarFigureIO::~PlanarFigureIO() = default;

  IFileIO::ConfidenceLevel PlanarFigureIO::GetWriterConfidenceLevel() const
  {
    // The cast also yields null when no input is set, so that case counts as unsupported.
    return dynamic_cast<const PlanarFigure *>(this->GetInput()) != nullptr ? Supported : Unsupported;
  }

  std::vector<BaseData::Pointer> PlanarFigureIO::Read()
  {
    // A new handler for each call keeps counters and points of an earlier read out of this one.
    PlanarFigureElements elements;
    ReadXmlElements(this->GetLocalFileName(), elements);
    return {elements.Figure().GetPointer()};
  }

  void PlanarFigureIO::Write()
  {
    const auto *figure = dynamic_cast<const PlanarFigure *>(this->GetInput());
    if (figure == nullptr)
      vexoThrow() << "the data is not a planar figure";
    // Uses the reader's own limit, and throws before any output is started.
    if (figure->GetPolygon().size() < FewestPoints)
      vexoThrow() << "the polygon has " << figure->GetPolygon().size() << " points; a closed polygon needs at least " << FewestPoints;
    static const char *const xyz[] = {"x", "y", "z"};
    static const char *const uv[] = {"u", "v"};
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + RootTag + " version=\"" + FormatVersion + "\">\n";
    text += "  <" + PlaneTag + ">\n";
    text += "    " + Coordinates(OriginTag.c_str(), figure->GetPlaneOrigin().GetDataPointer(), xyz, 3);
    // Axis 0 must be written before axis 1, because the reader tells them apart by order alone.
    text += "    " + Coordinates(AxisTag.c_str(), figure->GetPlaneAxis(0).GetDataPointer(), xyz, 3);
    text += "    " + Coordinates(AxisTag.c_str(), figure->GetPlaneAxis(1).GetDataPointer(), xyz, 3);
    text += "  </" + PlaneTag + ">\n  <" + PolygonTag + ">\n";
    for (const PlanarFigure::Point2D &point : figure->GetPolygon())
      text += "    " + Coordinates(PointTag.c_str(), point.GetDataPointer(), uv, 2);
    text += "  </" + PolygonTag + ">\n</" + RootTag + ">\n";
    WriteFileContent(this->GetOutputLocation(), text);
  }
} // namespace vexo
