#ifndef VEXODATACOLLECTION_H
#define VEXODATACOLLECTION_H

#include <itkDataObject.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "vexobasedata.h"
#include "vexocoreimage.h"
#include "vexodatanode.h"

namespace vexo
{
  /** Texts of the collection's errors. */
  constexpr const char *DataCollectionUnknownIndexText = "Unkown index. No Element with the given index";
  constexpr const char *DataCollectionUnknownNameText = "No element with the given name: ";
  constexpr const char *DataCollectionNoIndexText = "No element with the given index";
  constexpr const char *DataCollectionIndexLogText = "DataCollection Index does not exist";

  /** An ordered list of named items, each a data object with a file path: toolkit images, typed ITK
   *  images or nested collections, so that collections form a tree. Item names need not be unique:
   *  a name leads to the item its last update gave it to; the others answer by index. Items are
   *  shared with the caller, never copied. */
  class DataCollection : public BaseData
  {
  public:
    using Self = DataCollection;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(DataCollection, BaseData);
    static const char *GetStaticNameOfClass() { return "DataCollection"; }

    /** Copies every field: the items are shared with `other`, the parent link is copied. */
    DataCollection(const DataCollection &other);

    std::vector<std::string> GetClassHierarchy() const override;

    // A collection is no pipeline data: region requests are accepted and ignored.
    void UpdateOutputInformation() override {}
    void SetRequestedRegionToLargestPossibleRegion() override {}
    bool RequestedRegionIsOutsideOfTheBufferedRegion() override { return false; }
    bool VerifyRequestedRegion() override { return false; }
    void SetRequestedRegion(const itk::DataObject *) override {}

    std::string GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    /** Sets the name and clears the parent link. */
    void Init(std::string name);
    DataCollection *GetParent() const { return m_Parent; }
    void SetParent(DataCollection *parent) { m_Parent = parent; }
    std::string GetXMLFile() const { return m_XMLFile; }
    void SetXMLFile(std::string xmlFile) { m_XMLFile = std::move(xmlFile); }

    std::size_t Size() const { return m_NameList.size(); }

    /** Appends the item (an empty pointer too) and gives it the name; a collection's parent link
     *  becomes this collection. Returns the new index. */
    std::size_t AddData(itk::DataObject::Pointer data, std::string name, std::string filePath);
    /** Replaces the item; its name and file path stay. Throws for an index not below Size(). */
    void SetData(itk::DataObject::Pointer data, std::size_t index);
    void SetData(itk::DataObject::Pointer data, std::string name);
    itk::DataObject::Pointer GetData(std::size_t index);
    itk::DataObject::Pointer GetData(std::string name);
    std::string GetDataFilePath(std::size_t index) const;
    std::string IndexToName(std::size_t index) const;
    std::size_t NameToIndex(std::string name) const;
    bool HasElement(std::string name) const;
    bool HasElement(std::size_t index) const { return index < Size(); }
    /** Renames the item: the table entry of its old name goes, the new name leads to it. Throws
     *  for an index not below Size(). */
    void SetNameForIndex(std::size_t index, std::string &name);
    /** Removes the item; the name table is rebuilt, so a repeated name leads to its last item.
     *  False for an index not below Size(). */
    bool RemoveIndex(std::size_t index);
    bool RemoveElement(std::string &name);
    /** The item's slot; storing into it leaves parent links alone. Throws for an unknown index. */
    itk::DataObject::Pointer &operator[](std::size_t index);
    itk::DataObject::Pointer &operator[](std::string &name);

    /** Empties every slot in place: nested collections are cleared and stay, other items are
     *  released. Names, file paths and Size() stay; the parent link is cleared. */
    virtual void Clear();

    /** The item as a toolkit image: a toolkit image itself, or a new copy of an itk::Image of
     *  dimension 2 or 3 over double, float, the 8-, 16- and 32-bit integers or long; otherwise an
     *  empty pointer. */
    Image::Pointer GetVexoImage(std::size_t index);
    Image::Pointer GetVexoImage(std::string name);
    /** A node named after the item, holding its toolkit image or, failing that, the item itself
     *  when it is toolkit data. */
    DataNode::Pointer GetDataNode(std::size_t index);
    DataNode::Pointer GetDataNode(std::string name);
    /** One vector image of the items among `names` that are itk::Image<double,3>, in the order
     *  given, one component each; ITK's exception when none is. */
    Image::Pointer GetProbabilityMap(std::vector<std::string> names);

  protected:
    DataCollection() = default;
    ~DataCollection() override;

  private:
    void CheckIndex(std::size_t index) const;

    std::string m_Name;
    std::vector<itk::DataObject::Pointer> m_DataList;
    std::vector<std::string> m_NameList;
    std::vector<std::string> m_FilePathList;
    std::map<std::string, std::size_t> m_DataNames;
    DataCollection *m_Parent = nullptr;
    std::string m_XMLFile;
  };
} // namespace vexo

#endif
