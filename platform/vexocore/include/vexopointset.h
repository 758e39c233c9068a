#ifndef VEXOPOINTSET_H
#define VEXOPOINTSET_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VexoCoreExport.h"
#include "vexobasedata.h"

namespace vexo
{
  /** World points by identifier, one set per time step. A point set has at least one time step;
   *  identifiers are unique within a time step and are visited in ascending order.
   *
   *    PointSet::Pointer points = IOUtil::Load<PointSet>("seeds.mps");
   *    for (auto it = points->Begin(0); it != points->End(0); ++it)
   *      use(it->first, it->second);
   */
  class VEXOCORE_EXPORT PointSet : public BaseData
  {
  public:
    using Self = PointSet;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(PointSet, BaseData);
    static const char *GetStaticNameOfClass() { return "PointSet"; }

    using PointIdentifier = std::uint64_t;
    using PointType = Point3D;
    using PointsContainer = std::map<PointIdentifier, PointType>;
    using PointsConstIterator = PointsContainer::const_iterator;

    /** The number of points at `timeStep`; 0 beyond the last time step. */
    std::size_t GetSize(unsigned int timeStep = 0) const;
    /** Whether `timeStep` holds a point with this identifier. */
    bool IndexExists(PointIdentifier id, unsigned int timeStep = 0) const;
    /** The point with this identifier; throws vexo::Exception when there is none. */
    PointType GetPoint(PointIdentifier id, unsigned int timeStep = 0) const;
    /** Sets the point with this identifier, replacing one that is there; the time steps up to
     *  `timeStep` are added when missing. */
    void InsertPoint(PointIdentifier id, const PointType &point, unsigned int timeStep = 0);

    /** The points of `timeStep` in ascending identifier order (an empty range beyond the last). */
    PointsConstIterator Begin(unsigned int timeStep = 0) const;
    PointsConstIterator End(unsigned int timeStep = 0) const;

    /** Grows the point set to `timeSteps` time steps (at least one); never shrinks it. */
    void Expand(unsigned int timeSteps);

    std::vector<std::string> GetClassHierarchy() const override { return {"PointSet", "BaseData"}; }

  protected:
    PointSet();
    ~PointSet() override = default;
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;

  private:
    std::vector<PointsContainer> m_Points;
  };
} // namespace vexo

#endif
