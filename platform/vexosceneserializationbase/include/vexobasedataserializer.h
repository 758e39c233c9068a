#ifndef VEXOBASEDATASERIALIZER_H
#define VEXOBASEDATASERIALIZER_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <string>
#include <vector>

#include "vexobasedata.h"

#define VEXOSCENESERIALIZATIONBASE_EXPORT __attribute__((visibility("default")))

namespace vexo
{
  /** Base of the serializers that the scene serialization creates by class name through ITK's object
   *  factory ("<DataClass>Serializer"): each writes one data object as a file into a working folder
   *  and answers the file's name relative to that folder. */
  class VEXOSCENESERIALIZATIONBASE_EXPORT BaseDataSerializer : public itk::Object
  {
  public:
    using Self = BaseDataSerializer;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(BaseDataSerializer, itk::Object);
    static const char *GetStaticNameOfClass() { return "BaseDataSerializer"; }

    /** The name (without folder) the written file should carry, e.g. the data node's name. */
    void SetFilenameHint(const std::string &hint) { m_FilenameHint = hint; }
    void SetFilenameHint(const char *hint) { m_FilenameHint = hint ? hint : ""; }
    std::string GetFilenameHint() const { return m_FilenameHint; }
    void SetWorkingDirectory(const std::string &directory) { m_WorkingDirectory = directory; }
    void SetWorkingDirectory(const char *directory) { m_WorkingDirectory = directory ? directory : ""; }
    std::string GetWorkingDirectory() const { return m_WorkingDirectory; }
    /** The object to write; the serializer keeps it alive. */
    void SetData(const BaseData *data) { m_Data = data; }

    /** Writes the data into the working folder; the written file's name relative to that folder, or
     *  an empty text when nothing was written. */
    virtual std::string Serialize() = 0;

    /** The names of the class and its bases, most derived first. */
    virtual std::vector<std::string> GetClassHierarchy() const;

  protected:
    BaseDataSerializer() = default;
    ~BaseDataSerializer() override = default;

    /** A random name of 16 letters and digits that no entry of the working folder starts with. */
    std::string GetUniqueFilenameInWorkingDirectory() const;

    BaseData::ConstPointer m_Data;

  private:
    std::string m_FilenameHint;
    std::string m_WorkingDirectory;
  };
} // namespace vexo

#endif
