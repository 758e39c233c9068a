// The library's module: registered with the micro-services while the library is loaded, started with
// its activator, and the serializer factory registered with ITK's object factory behind all factories
// registered before.

#include <usmoduleinitialization.h>

#include "vexomoduleactivator.h"
#include "vexovigrarandomforestclassifierserializer.h"

US_INITIALIZE_MODULE("VexoCLVigraRandomForest")
US_EXPORT_MODULE_ACTIVATOR(vexo::ModuleActivator)

namespace
{
  class SerializerFactoryRegistration
  {
  public:
    SerializerFactoryRegistration() : m_Factory(vexo::VigraRandomForestClassifierSerializerFactory::New())
    {
      itk::ObjectFactoryBase::RegisterFactory(m_Factory, itk::ObjectFactoryEnums::InsertionPosition::INSERT_AT_BACK, 0);
    }
    ~SerializerFactoryRegistration() { itk::ObjectFactoryBase::UnRegisterFactory(m_Factory); }

  private:
    itk::ObjectFactoryBase::Pointer m_Factory;
  };

  const SerializerFactoryRegistration serializerFactoryRegistration;
} // namespace
