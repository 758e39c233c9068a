/*
 * Keeps data objects in a fixed order, each with a name and a file path, and hands them out by
 * index or by name. Three lists run in step, one slot per item, and a map leads from a name to its
 * index; the methods that add, rename or remove an item update them together. Access by name goes
 * through NameToIndex and then follows the path by index, so both ways share the same checks.
 * Collections can be nested, with the inner one told its parent. Items can also be fetched as
 * toolkit images, converted from ITK images when needed.
 */
#include "vexodatacollection.h"

#include <itkComposeImageFilter.h>
#include <itkImage.h>
#include <itkVectorImage.h>

#include "quolog.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    /** The item types that become toolkit images, in the order they are tried. */
    template <typename... T>
    struct ConvertibleTypes
    {
    };
    using CollectionPixelTypes = ConvertibleTypes<double, float, unsigned char, signed char, unsigned short, short,
                                                  unsigned int, int, unsigned long, long>;

    // The cast matches only this exact pixel type and dimension. When it fails, image is left
    // untouched, so the caller can go on to the next type.
    template <typename T, unsigned int D>
    bool ConvertIfImage(itk::DataObject *data, Image::Pointer &image)
    {
      auto *itkImage = dynamic_cast<itk::Image<T, D> *>(data);
      if (itkImage == nullptr)
        return false;
      ItkImageToVexoImage(itkImage, image);
      return true;
    }

    // A 2-D float image, for example, fails as double 3-D, double 2-D and float 3-D and is
    // converted at the fourth try. If nothing matches, or data is null, the returned pointer is
    // null.
    template <typename... T>
    Image::Pointer ConvertFirstMatch(itk::DataObject *data, ConvertibleTypes<T...>)
    {
      Image::Pointer image;
      // Each type is tried in 3-D, then in 2-D; the fold stops at the first match.
      (void)((ConvertIfImage<T, 3>(data, image) || ConvertIfImage<T, 2>(data, image)) || ...);
      return image;
    }
  } // namespace

  // The list holds smart pointers, so the copy shares its items with the original instead of
  // duplicating them. A nested collection keeps the parent it had.
  DataCollection::DataCollection(const DataCollection &other)
    : BaseData(other),
      m_Name(other.m_Name),
      m_DataList(other.m_DataList),
      m_NameList(other.m_NameList),
      m_FilePathList(other.m_FilePathList),
      m_DataNames(other.m_DataNames),
      m_Parent(other.m_Parent),
      m_XMLFile(other.m_XMLFile)
  {
  }

  DataCollection::~DataCollection() = default;

  std::vector<std::string> DataCollection::GetClassHierarchy() const { return BuildClassHierarchy<DataCollection>(); }

  void DataCollection::Init(std::string name)
  {
    m_Name = std::move(name);
    m_Parent = nullptr;
  }

  void DataCollection::CheckIndex(std::size_t index) const
  {
    if (index >= m_NameList.size())
      vexoThrow() << DataCollectionUnknownIndexText;
  }

  // A name may be used twice: the map then points to the newer item. Adding "a" to an empty
  // collection twice returns 0 and then 1, and looking up "a" gives 1, while item 0 can still be
  // reached by its index.
  std::size_t DataCollection::AddData(itk::DataObject::Pointer data, std::string name, std::string filePath)
  {
    if (auto *collection = dynamic_cast<DataCollection *>(data.GetPointer()))
      collection->SetParent(this);
    m_DataList.push_back(data);
    m_NameList.push_back(name);
    m_FilePathList.push_back(std::move(filePath));
    const std::size_t index = m_NameList.size() - 1;
    m_DataNames[std::move(name)] = index;
    return index;
  }

  // Only the object in the slot changes; its name, file path and index stay.
  void DataCollection::SetData(itk::DataObject::Pointer data, std::size_t index)
  {
    this->CheckIndex(index);
    if (auto *collection = dynamic_cast<DataCollection *>(data.GetPointer()))
      collection->SetParent(this);
    m_DataList[index] = data;
  }

  void DataCollection::SetData(itk::DataObject::Pointer data, std::string name)
  {
    this->SetData(data, this->NameToIndex(std::move(name)));
  }

  itk::DataObject::Pointer DataCollection::GetData(std::size_t index)
  {
    this->CheckIndex(index);
    return m_DataList[index];
  }

  itk::DataObject::Pointer DataCollection::GetData(std::string name) { return this->GetData(this->NameToIndex(std::move(name))); }

  std::string DataCollection::GetDataFilePath(std::size_t index) const
  {
    if (index >= m_FilePathList.size())
      vexoThrow() << DataCollectionNoIndexText;
    return m_FilePathList[index];
  }

  std::string DataCollection::IndexToName(std::size_t index) const
  {
    if (index >= m_NameList.size())
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "vexo::DataCollection::IndexToName") << DataCollectionIndexLogText;
      vexoThrow() << DataCollectionNoIndexText;
    }
    return m_NameList[index];
  }

  std::size_t DataCollection::NameToIndex(std::string name) const
  {
    const auto entry = m_DataNames.find(name);
    if (entry == m_DataNames.end())
      vexoThrow() << DataCollectionUnknownNameText << name;
    return entry->second;
  }

  bool DataCollection::HasElement(std::string name) const { return m_DataNames.count(name) > 0; }

  void DataCollection::SetNameForIndex(std::size_t index, std::string &name)
  {
    this->CheckIndex(index);
    // The old entry is erased before the new one is written. The other way round, giving an item
    // the name it already has would delete its entry from the map.
    m_DataNames.erase(m_NameList[index]);
    m_DataNames[name] = index;
    m_NameList[index] = name;
  }

  bool DataCollection::RemoveIndex(std::size_t index)
  {
    if (index >= m_NameList.size())
      return false;
    const auto offset = static_cast<std::ptrdiff_t>(index);
    m_DataList.erase(m_DataList.begin() + offset);
    m_NameList.erase(m_NameList.begin() + offset);
    m_FilePathList.erase(m_FilePathList.begin() + offset);
    // Every item behind the removed one moves down by one, so the map is rebuilt: of three items,
    // removing index 1 turns index 2 into 1. If a name occurs twice, the later item wins again, as
    // in AddData.
    m_DataNames.clear();
    for (std::size_t i = 0; i < m_NameList.size(); ++i)
      m_DataNames[m_NameList[i]] = i;
    return true;
  }

  bool DataCollection::RemoveElement(std::string &name)
  {
    if (!this->HasElement(name))
      return false;
    return this->RemoveIndex(this->NameToIndex(name));
  }

  // Returns the slot itself, so a caller can assign to it. Such an assignment does not set the
  // parent of a nested collection as SetData does, and the reference should not be kept across
  // RemoveIndex.
  itk::DataObject::Pointer &DataCollection::operator[](std::size_t index)
  {
    this->CheckIndex(index);
    return m_DataList[index];
  }

  itk::DataObject::Pointer &DataCollection::operator[](std::string &name) { return m_DataList[this->NameToIndex(name)]; }

  // Releases the objects but keeps the slots with their names and paths, so indices stay valid and
  // GetData returns null for a cleared item. Nested collections stay in place and are emptied in
  // the same way.
  void DataCollection::Clear()
  {
    for (auto &item : m_DataList)
    {
      if (auto *collection = dynamic_cast<DataCollection *>(item.GetPointer()))
        collection->Clear();
      else
        item = nullptr;
    }
    m_Parent = nullptr;
  }

  Image::Pointer DataCollection::GetVexoImage(std::size_t index)
  {
    itk::DataObject::Pointer data = this->GetData(index);
    if (auto *image = dynamic_cast<Image *>(data.GetPointer()))
      return image;
    // The converted image is not put back into the list, so each call converts anew. Types that
    // are not covered give null.
    return ConvertFirstMatch(data.GetPointer(), CollectionPixelTypes{});
  }

  Image::Pointer DataCollection::GetVexoImage(std::string name) { return this->GetVexoImage(this->NameToIndex(std::move(name))); }

  DataNode::Pointer DataCollection::GetDataNode(std::size_t index)
  {
    BaseData::Pointer data = this->GetVexoImage(index).GetPointer();
    // Data that is neither an image nor convertible goes into the node as it is, if it is a
    // BaseData; otherwise the node gets null. The index was already checked by GetVexoImage, so
    // the list is read directly.
    if (data.IsNull())
      data = dynamic_cast<BaseData *>(m_DataList[index].GetPointer());
    DataNode::Pointer node = DataNode::New();
    node->SetName(this->IndexToName(index));
    node->SetData(data);
    return node;
  }

  DataNode::Pointer DataCollection::GetDataNode(std::string name) { return this->GetDataNode(this->NameToIndex(std::move(name))); }

  Image::Pointer DataCollection::GetProbabilityMap(std::vector<std::string> names)
  {
    using ScalarImageType = itk::Image<double, 3>;
    using VectorImageType = itk::VectorImage<double, 3>;
    auto compose = itk::ComposeImageFilter<ScalarImageType, VectorImageType>::New();
    unsigned int input = 0;
    for (const std::string &name : names)
    {
      // Only 3-D double images are taken, and the input number advances only for those. If the
      // second of three names has another type, the first and third become components 0 and 1. An
      // unknown name throws.
      if (auto *image = dynamic_cast<ScalarImageType *>(this->GetData(this->NameToIndex(name)).GetPointer()))
        compose->SetInput(input++, image);
    }
    compose->Update();
    // This is a plain pointer into the filter's output, which stays valid because the filter lives
    // until the function returns. The output is filled only by the Update before it.
    const VectorImageType *vectorImage = compose->GetOutput();

    Image::Pointer result = Image::New();
    result->InitializeByItk(vectorImage, static_cast<int>(vectorImage->GetNumberOfComponentsPerPixel()));
    result->CopyVolumeFromBuffer(vectorImage->GetBufferPointer(), 0, 0);
    return result;
  }
} // namespace vexo
