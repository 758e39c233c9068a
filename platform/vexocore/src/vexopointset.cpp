/*
 * Keeps points by identifier, in one map per time step, and always has at least one step. Reading
 * a step past the end counts as reading an empty one, except that GetPoint throws for a missing
 * point. Only InsertPoint goes through Expand to add steps.
 */
#include "vexopointset.h"

#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // Begin and End both fall back on this one container, so a loop over a missing time step
    // compares iterators of the same map and ends at once.
    const PointSet::PointsContainer NoPoints;
  }

  PointSet::PointSet() : m_Points(1) {}

  std::size_t PointSet::GetSize(unsigned int timeStep) const
  {
    return timeStep < m_Points.size() ? m_Points[timeStep].size() : 0;
  }

  bool PointSet::IndexExists(PointIdentifier id, unsigned int timeStep) const
  {
    return timeStep < m_Points.size() && m_Points[timeStep].count(id) != 0;
  }

  PointSet::PointType PointSet::GetPoint(PointIdentifier id, unsigned int timeStep) const
  {
    if (!this->IndexExists(id, timeStep))
      vexoThrow() << "PointSet: no point " << id << " at time step " << timeStep;
    return m_Points[timeStep].at(id);
  }

  void PointSet::InsertPoint(PointIdentifier id, const PointType &point, unsigned int timeStep)
  {
    // Expand takes a count, not an index: inserting at step 4 needs five steps. An identifier
    // already in use gets the new position.
    this->Expand(timeStep + 1);
    m_Points[timeStep][id] = point;
    this->Modified();
  }

  PointSet::PointsConstIterator PointSet::Begin(unsigned int timeStep) const
  {
    return timeStep < m_Points.size() ? m_Points[timeStep].begin() : NoPoints.begin();
  }

  PointSet::PointsConstIterator PointSet::End(unsigned int timeStep) const
  {
    return timeStep < m_Points.size() ? m_Points[timeStep].end() : NoPoints.end();
  }

  void PointSet::Expand(unsigned int timeSteps)
  {
    // The set never shrinks here; a smaller count changes nothing.
    if (timeSteps <= m_Points.size())
      return;
    m_Points.resize(timeSteps);
    // One geometry per time step, as every toolkit data object has.
    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->Initialize(this->GetGeometry(0), timeSteps);
    this->SetTimeGeometry(timeGeometry);
    this->Modified();
  }

  void PointSet::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    for (std::size_t t = 0; t < m_Points.size(); ++t)
      os << indent << "Time step " << t << ": " << m_Points[t].size() << " points\n";
  }
} // namespace vexo
