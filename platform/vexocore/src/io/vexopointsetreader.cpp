/*
 * Turns a point-set XML file into one PointSet in a single pass. Read hands a handler to the XML
 * element reader, which calls it for start tags together with the names of the enclosing elements.
 * The handler decides from that depth which tag may stand there, parses the attribute texts and
 * fills the PointSet as it goes. The first fault throws, so a partly filled set is never returned.
 */
#include "vexopointsetreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexopointset.h"
#include "vexoxmlelementreader.h"

namespace vexo
{
  namespace
  {
    const std::string PointSetTag = "pointset";
    const std::string TimeStepTag = "timestep";
    const std::string PointTag = "point";
    const std::string FormatVersion = "1";

    CustomMimeType PointSetMimeType()
    {
      CustomMimeType mimeType(IOMimeTypes::DEFAULT_BASE_NAME() + ".pointset");
      mimeType.SetCategory("Point sets");
      mimeType.SetComment("Point set");
      mimeType.AddExtension(PointSetReader::Extension);
      return mimeType;
    }

    // Takes digits only, so a sign, a blank or an empty text is refused, while from_chars reports
    // a value too large for the type. Leading zeros pass: "007" gives 7 and clashes with a point
    // "7" of the same time step.
    PointSet::PointIdentifier ParseIdentifier(const std::string &text)
    {
      PointSet::PointIdentifier id = 0;
      const char *end = text.data() + text.size();
      const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
      const auto parsed = std::from_chars(text.data(), end, id);
      if (!digits || parsed.ec != std::errc() || parsed.ptr != end)
        vexoThrow() << "the point identifier \"" << text << "\" is no integer from 0 to " << std::numeric_limits<PointSet::PointIdentifier>::max();
      return id;
    }

    // from_chars ignores the locale, so "1.5" reads the same everywhere. It has to consume the
    // whole text: "1.5mm" stops at the "m" and is refused, as are " 1.5" and "+1.5". It also
    // accepts "inf" and "nan", hence the test for a finite value.
    double ParseCoordinate(const std::string &name, const std::string &text)
    {
      double value = 0.0;
      const char *end = text.data() + text.size();
      const auto parsed = std::from_chars(text.data(), end, value);
      if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value))
        vexoThrow() << "the coordinate " << name << "=\"" << text << "\" is no finite number";
      return value;
    }

    class PointSetElements : public XmlElementHandler
    {
    public:
      PointSet::Pointer points = PointSet::New();

      void StartElement(const std::string &name, const XmlAttributes &attributes, const std::vector<std::string> &parents) override
      {
        if (parents.empty())
        {
          if (name != PointSetTag)
            vexoThrow() << "the root element is <" << name << ">, not <" << PointSetTag << ">";
          RequireKnownAttributes(name, attributes, {"version"});
          const std::string &version = RequiredAttribute(name, attributes, "version");
          if (version != FormatVersion)
            vexoThrow() << "the point-set format version \"" << version << "\" is not known (known: " << FormatVersion << ")";
        }
        else if (parents.size() == 1 && name == TimeStepTag)
        {
          RequireKnownAttributes(name, attributes, {});
          // Without this limit the counter would wrap to 0, and the index computed for the next
          // point would wrap as well.
          if (m_TimeSteps == std::numeric_limits<unsigned int>::max())
            vexoThrow() << "too many time steps";
          ++m_TimeSteps;
          points->Expand(m_TimeSteps);
        }
        else if (parents.size() == 2 && name == PointTag)
        {
          // Depth 2 lies inside a <timestep>, the one element accepted at depth 1, so m_TimeSteps
          // is at least 1 and the subtraction below cannot wrap. Points go to the step opened
          // last: after the third <timestep> the index is 2.
          RequireKnownAttributes(name, attributes, {"id", "x", "y", "z"});
          const PointSet::PointIdentifier id = ParseIdentifier(RequiredAttribute(name, attributes, "id"));
          PointSet::PointType point;
          point[0] = ParseCoordinate("x", RequiredAttribute(name, attributes, "x"));
          point[1] = ParseCoordinate("y", RequiredAttribute(name, attributes, "y"));
          point[2] = ParseCoordinate("z", RequiredAttribute(name, attributes, "z"));
          const unsigned int timeStep = m_TimeSteps - 1;
          if (points->IndexExists(id, timeStep))
            vexoThrow() << "the point identifier " << id << " occurs twice in time step " << timeStep;
          points->InsertPoint(id, point, timeStep);
        }
        else
          vexoThrow() << "the element <" << name << "> is not expected inside <" << parents.back() << ">";
      }

    private:
      unsigned int m_TimeSteps = 0;
    };
  } // namespace

  PointSetReader::PointSetReader() : AbstractFileReader(PointSetMimeType(), "Point set") {}

  std::vector<BaseData::Pointer> PointSetReader::Read()
  {
    PointSetElements elements;
    ReadXmlElements(this->GetLocalFileName(), elements);
    return {elements.points.GetPointer()};
  }
} // namespace vexo
