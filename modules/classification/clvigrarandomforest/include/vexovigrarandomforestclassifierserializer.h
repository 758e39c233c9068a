#ifndef VEXOVIGRARANDOMFORESTCLASSIFIERSERIALIZER_H
#define VEXOVIGRARANDOMFORESTCLASSIFIERSERIALIZER_H

#include <itkObjectFactoryBase.h>

#include "vexobasedataserializer.h"

namespace vexo
{
  /** Saves a VigraRandomForestClassifier for the scene serialization: as a forest file named
   *  "<unique>_<hint>.hdf5" in the working folder, written through the I/O facade. */
  class VigraRandomForestClassifierSerializer : public BaseDataSerializer
  {
  public:
    using Self = VigraRandomForestClassifierSerializer;
    using Superclass = BaseDataSerializer;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    static const char *GetStaticNameOfClass() { return "VigraRandomForestClassifierSerializer"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    std::vector<std::string> GetClassHierarchy() const override;

    /** The written file's name without the folder, or an empty text (after a logged error) when the
     *  data is no VigraRandomForestClassifier, the hint is not a plain file name, or saving fails. */
    std::string Serialize() override;

  protected:
    VigraRandomForestClassifierSerializer() = default;
    ~VigraRandomForestClassifierSerializer() override = default;
  };

  /** The ITK object factory that creates VigraRandomForestClassifierSerializer by its class name;
   *  the library registers one while it is loaded. */
  class VigraRandomForestClassifierSerializerFactory : public itk::ObjectFactoryBase
  {
  public:
    using Self = VigraRandomForestClassifierSerializerFactory;
    using Superclass = itk::ObjectFactoryBase;
    using Pointer = itk::SmartPointer<Self>;
    itkFactorylessNewMacro(Self);

    const char *GetNameOfClass() const override { return "VigraRandomForestClassifierSerializerFactory"; }
    const char *GetITKSourceVersion() const override;
    const char *GetDescription() const override;

  protected:
    VigraRandomForestClassifierSerializerFactory();
    ~VigraRandomForestClassifierSerializerFactory() override = default;
  };
} // namespace vexo

#endif
