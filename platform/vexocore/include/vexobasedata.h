#ifndef VEXOBASEDATA_H
#define VEXOBASEDATA_H

#include <itkDataObject.h>
#include <itkImageRegion.h>
#include <itkProcessObject.h>

#include <string>
#include <vector>

#include "VexoCoreExport.h"
#include "vexogeometry.h"
#include "vexopropertylist.h"

namespace vexo
{
  /** A process object that produces toolkit data; Updating() is true while it runs. */
  class VEXOCORE_EXPORT BaseDataSource : public itk::ProcessObject
  {
  public:
    using Self = BaseDataSource;
    using Superclass = itk::ProcessObject;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(BaseDataSource, itk::ProcessObject);
    static const char *GetStaticNameOfClass() { return "BaseDataSource"; }

    bool Updating() const { return m_Updating; }
    void UpdateOutputData(itk::DataObject *output) override;

  protected:
    BaseDataSource() = default;
    ~BaseDataSource() override = default;

  private:
    bool m_Updating = false;
  };

  /** Base of all toolkit data: a data object with a geometry per time step. */
  class VEXOCORE_EXPORT BaseData : public itk::DataObject
  {
  public:
    using Self = BaseData;
    using Superclass = itk::DataObject;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(BaseData, itk::DataObject);
    static const char *GetStaticNameOfClass() { return "BaseData"; }

    BaseGeometry *GetGeometry(std::uint64_t timeStep = 0) const;
    /** Replaces the geometry of every time step by a copy of `geometry`. */
    virtual void SetGeometry(const BaseGeometry *geometry);
    TimeGeometry *GetTimeGeometry() const { return m_TimeGeometry; }
    TimeGeometry *GetUpdatedTimeGeometry() const { return m_TimeGeometry; }
    virtual void SetTimeGeometry(TimeGeometry *timeGeometry);
    std::uint64_t GetTimeSteps() const { return m_TimeGeometry ? m_TimeGeometry->CountTimeSteps() : 0; }

    virtual bool IsInitialized() const { return m_TimeGeometry.IsNotNull(); }
    /** True when the object holds nothing: here, when it is not initialised. */
    virtual bool IsEmpty() const { return !this->IsInitialized(); }
    /** The names of the object's class and its bases, most derived first. */
    virtual std::vector<std::string> GetClassHierarchy() const { return {this->GetNameOfClass(), "BaseData"}; }
    /** The object's own properties; a copied object gets copies of them. */
    PropertyList::Pointer GetPropertyList() const { return m_PropertyList; }
    /** Makes `list` the object's own property list (shared, not copied); null gives an empty list. */
    void SetPropertyList(PropertyList *list);
    /** The toolkit source that produced this object, or null. */
    BaseDataSource *GetSource() const;

  protected:
    BaseData();
    BaseData(const BaseData &other);
    ~BaseData() override = default;
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;

  private:
    TimeGeometry::Pointer m_TimeGeometry;
    PropertyList::Pointer m_PropertyList = PropertyList::New();
  };

  /** Data made of slices, with a sliced geometry per time step. Its regions have five axes: x, y,
   *  slice, time step and channel. The data holds all of its largest possible region whenever it
   *  holds any, so that region is also the buffered one; the requested region is what a consumer
   *  asks the producing source for, in ITK's region protocol. */
  class VEXOCORE_EXPORT SlicedData : public BaseData
  {
  public:
    using Self = SlicedData;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(SlicedData, BaseData);

    static constexpr unsigned int RegionDimension = 5;
    using RegionType = itk::ImageRegion<RegionDimension>;
    using IndexType = RegionType::IndexType;
    using SizeType = RegionType::SizeType;

    SlicedGeometry3D *GetSlicedGeometry(std::uint64_t timeStep = 0) const;

    const RegionType &GetLargestPossibleRegion() const { return m_LargestPossibleRegion; }
    const RegionType &GetRequestedRegion() const { return m_RequestedRegion; }
    /** Sets the requested region; the data is not modified by it. */
    void SetRequestedRegion(const RegionType &region) { m_RequestedRegion = region; }

    // ITK's region protocol.
    void SetRequestedRegionToLargestPossibleRegion() override { m_RequestedRegion = m_LargestPossibleRegion; }
    bool RequestedRegionIsOutsideOfTheBufferedRegion() override;
    bool VerifyRequestedRegion() override;
    /** Takes the requested region of another sliced data; other data leave it as it is. */
    void SetRequestedRegion(const itk::DataObject *data) override;
    /** After the source's output information: an empty request asks for the largest possible region. */
    void UpdateOutputInformation() override;

  protected:
    SlicedData() = default;
    SlicedData(const SlicedData &other) = default;
    ~SlicedData() override = default;

    /** Called by subclasses whenever their layout changes: the new largest possible region, which
     *  also becomes the requested region (a request is made for one layout). */
    void SetLargestPossibleRegion(const RegionType &region);

  private:
    RegionType m_LargestPossibleRegion;
    RegionType m_RequestedRegion;
  };
} // namespace vexo

#endif
