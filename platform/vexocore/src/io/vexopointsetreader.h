#ifndef VEXOPOINTSETREADER_H
#define VEXOPOINTSETREADER_H

#include "vexoabstractfilereader.h"

namespace vexo
{
  /** Reads point-set files ("*.mps"), the toolkit's XML format of a PointSet:
   *
   *    <pointset version="1">
   *      <timestep>
   *        <point id="0" x="1.5" y="-2" z="30"/>
   *      </timestep>
   *    </pointset>
   *
   *  Each <timestep> is the next time step, from 0; a file without one gives one empty time step.
   *  Identifiers are decimal integers from 0 to 2^64 - 1, unique within their time step;
   *  coordinates are finite decimal numbers ("." as decimal point) in world units. Anything else
   *  (other elements or attributes, text, a document type declaration) is refused. */
  class PointSetReader : public AbstractFileReader
  {
  public:
    /** The file name extension of point-set files, without the dot. */
    static constexpr const char *Extension = "mps";

    PointSetReader();
    /** One PointSet; throws vexo::Exception naming the line of the first fault of the file. */
    std::vector<BaseData::Pointer> Read() override;
    PointSetReader *Clone() const override { return new PointSetReader(*this); }

  protected:
    PointSetReader(const PointSetReader &other) = default;
  };
} // namespace vexo

#endif
