#ifndef VEXOPLANARFIGUREIO_H
#define VEXOPLANARFIGUREIO_H

#include "vexoabstractfileio.h"

namespace vexo
{
  /** Reader and writer service of planar-figure files ("*.pf"), the toolkit's XML format of a
   *  PlanarFigure:
   *
   *    <planarfigure version="1">
   *      <plane>
   *        <origin x="0" y="0" z="12"/>
   *        <axis x="1" y="0" z="0"/>
   *        <axis x="0" y="1" z="0"/>
   *      </plane>
   *      <polygon>
   *        <point u="0.5" v="0.5"/>
   *        <point u="8" v="0.5"/>
   *        <point u="0.5" v="8"/>
   *      </polygon>
   *    </planarfigure>
   *
   *  The plane has one origin and two axes (world mm; the axes need not be unit vectors but must
   *  be neither zero nor parallel), the polygon at least three points in plane coordinates (mm).
   *  Numbers are finite decimal numbers with "." as decimal point. Anything else (other elements
   *  or attributes, text, a document type declaration) is refused; the point count is bounded by
   *  the file, as each point is an element read from it. */
  class PlanarFigureIO : public AbstractFileIO
  {
  public:
    /** The file name extension of planar-figure files, without the dot. */
    static constexpr const char *Extension = "pf";

    PlanarFigureIO();
    PlanarFigureIO(const PlanarFigureIO &other);
    ~PlanarFigureIO() override;

    /** Supported when the input is a PlanarFigure. */
    ConfidenceLevel GetWriterConfidenceLevel() const override;
    /** One PlanarFigure; throws vexo::Exception naming the line of the first fault of the file. */
    std::vector<BaseData::Pointer> Read() override;
    /** Writes the figure with every number in its shortest exact form; a figure of fewer than three
     *  points is refused. A failed write throws and leaves no file. */
    void Write() override;

  protected:
    AbstractFileIO *IOClone() const override { return new PlanarFigureIO(*this); }
  };
} // namespace vexo

#endif
