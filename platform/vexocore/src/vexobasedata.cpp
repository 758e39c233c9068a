/*
 * Gives data objects their time geometry, property list and link to the pipeline source, and adds
 * region handling for sliced data. Geometry queries go through the time geometry, which may be
 * null, while the property list is used without a check and so must exist. Setters call Modified()
 * when they replace something; the region setters do not.
 */
#include "vexobasedata.h"

namespace vexo
{
  void BaseDataSource::UpdateOutputData(itk::DataObject *output)
  {
    m_Updating = true;
    try
    {
      Superclass::UpdateOutputData(output);
    }
    catch (...)
    {
      // The flag is cleared on failure too, or the source would count as updating after the
      // exception.
      m_Updating = false;
      throw;
    }
    m_Updating = false;
  }

  BaseData::BaseData()
  {
    auto timeGeometry = ProportionalTimeGeometry::New();
    BaseGeometry::Pointer geometry = BaseGeometry::New();
    timeGeometry->Initialize(geometry, 1);
    m_TimeGeometry = timeGeometry.GetPointer();
  }

  // The base is default-constructed, so the copy does not take over the connection to the other
  // object's source.
  BaseData::BaseData(const BaseData &other) : itk::DataObject()
  {
    if (other.m_TimeGeometry)
      m_TimeGeometry = other.m_TimeGeometry->CloneTimeGeometry();
    m_PropertyList = other.m_PropertyList->CloneList();
  }

  BaseGeometry *BaseData::GetGeometry(std::uint64_t timeStep) const
  {
    return m_TimeGeometry ? m_TimeGeometry->GetGeometryForTimeStep(timeStep) : nullptr;
  }

  void BaseData::SetGeometry(const BaseGeometry *geometry)
  {
    auto timeGeometry = ProportionalTimeGeometry::New();
    // The step count is read before the old time geometry is replaced, so the new one covers as
    // many steps, and at least 1. For a null geometry the new time geometry stays uninitialized.
    if (geometry != nullptr)
      timeGeometry->Initialize(geometry, std::max<std::uint64_t>(1, this->GetTimeSteps()));
    m_TimeGeometry = timeGeometry.GetPointer();
    this->Modified();
  }

  void BaseData::SetTimeGeometry(TimeGeometry *timeGeometry)
  {
    if (m_TimeGeometry != timeGeometry)
    {
      m_TimeGeometry = timeGeometry;
      this->Modified();
    }
  }

  void BaseData::SetPropertyList(PropertyList *list)
  {
    // Null becomes a fresh list, which keeps m_PropertyList non-null. The temporary pointer from
    // New() lives until `next` holds its own reference.
    PropertyList::Pointer next = list != nullptr ? list : PropertyList::New().GetPointer();
    if (next != m_PropertyList)
    {
      m_PropertyList = next;
      this->Modified();
    }
  }

  // Null when there is no source or when it is of another type.
  BaseDataSource *BaseData::GetSource() const
  {
    return dynamic_cast<BaseDataSource *>(itk::DataObject::GetSource().GetPointer());
  }

  void BaseData::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "TimeSteps: " << this->GetTimeSteps() << "\n";
    if (BaseGeometry *geometry = this->GetGeometry(0))
      geometry->Print(os, indent.GetNextIndent());
  }

  SlicedGeometry3D *SlicedData::GetSlicedGeometry(std::uint64_t timeStep) const
  {
    return dynamic_cast<SlicedGeometry3D *>(this->GetGeometry(timeStep));
  }

  bool SlicedData::RequestedRegionIsOutsideOfTheBufferedRegion()
  {
    // The buffered region is the largest possible one (see the class comment).
    return !m_LargestPossibleRegion.IsInside(m_RequestedRegion) && m_RequestedRegion.GetNumberOfPixels() > 0;
  }

  // An empty request asks for nothing and is valid.
  bool SlicedData::VerifyRequestedRegion()
  {
    return m_RequestedRegion.GetNumberOfPixels() == 0 || m_LargestPossibleRegion.IsInside(m_RequestedRegion);
  }

  void SlicedData::SetRequestedRegion(const itk::DataObject *data)
  {
    // Data of another type leaves the request as it was.
    if (const auto *sliced = dynamic_cast<const SlicedData *>(data))
      m_RequestedRegion = sliced->m_RequestedRegion;
  }

  void SlicedData::UpdateOutputInformation()
  {
    Superclass::UpdateOutputInformation();
    // Only an empty request is widened; a region chosen earlier survives the update.
    if (m_RequestedRegion.GetNumberOfPixels() == 0)
      this->SetRequestedRegionToLargestPossibleRegion();
  }

  void SlicedData::SetLargestPossibleRegion(const RegionType &region)
  {
    m_LargestPossibleRegion = region;
    // The request follows the new region, so one made for the old extent is dropped.
    m_RequestedRegion = region;
  }
} // namespace vexo
