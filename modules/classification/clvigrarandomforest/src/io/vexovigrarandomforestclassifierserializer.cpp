/*
 * Saves a forest classifier as an HDF5 file in the serializer's working directory and returns the
 * file's name there. Serialize checks the object and the name hint, builds a unique name and hands
 * the writing to the I/O facade. Its failures are logged and answered with an empty string, so a
 * caller must test for that. The factory at the end lets ITK create the serializer by class name.
 */
#include "vexovigrarandomforestclassifierserializer.h"

#include <itkVersion.h>

#include <filesystem>
#include <typeinfo>

#include "quolog.h"
#include "vexoioutil.h"
#include "vexovigrarandomforestclassifier.h"

namespace vexo
{
  namespace
  {
    constexpr const char *SerializerDescription = "Generated factory for VigraRandomForestClassifierSerializer";

    /** A name without any folder part, so that the file lands in the working folder. */
    bool IsPlainName(const std::string &name)
    {
      // An empty hint passes this test; the file name then ends in "_.hdf5".
      return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    }
  } // namespace

  std::vector<std::string> VigraRandomForestClassifierSerializer::GetClassHierarchy() const
  {
    return {GetStaticNameOfClass(), BaseDataSerializer::GetStaticNameOfClass(), typeid(itk::Object).name(), typeid(itk::LightObject).name()};
  }

  std::string VigraRandomForestClassifierSerializer::Serialize()
  {
    // A null data pointer fails this cast too and ends in the same logged error.
    const auto *classifier = dynamic_cast<const VigraRandomForestClassifier *>(m_Data.GetPointer());
    if (classifier == nullptr)
    {
      QUOLOG_ERROR << "Cannot serialize the object at " << m_Data.GetPointer() << ": it is not a "
                   << VigraRandomForestClassifier::GetStaticNameOfClass();
      return std::string();
    }
    const std::string hint = this->GetFilenameHint();
    if (!IsPlainName(hint))
    {
      QUOLOG_ERROR << "Cannot serialize the object at " << m_Data.GetPointer() << ": the file name hint \"" << hint
                   << "\" is not a plain file name";
      return std::string();
    }
    // The unique part keeps two objects with the same hint apart. The ".hdf5" ending is one that
    // the forest writer lists, which the facade needs to choose it.
    const std::string fileName = this->GetUniqueFilenameInWorkingDirectory() + "_" + hint + ".hdf5";
    const std::string fullPath = (std::filesystem::path(this->GetWorkingDirectory()) / fileName).string();
    try
    {
      IOUtil::Save(classifier, fullPath);
    }
    catch (const std::exception &error)
    {
      QUOLOG_ERROR << " Error serializing object at " << m_Data.GetPointer() << " to " << fullPath << ": " << error.what();
      return std::string();
    }
    // The name is returned without its folder, so it must be resolved against the working
    // directory.
    return fileName;
  }

  VigraRandomForestClassifierSerializerFactory::VigraRandomForestClassifierSerializerFactory()
  {
    // Class name and override name are the same: this registers a way to create the class by name
    // and replaces no other class.
    this->RegisterOverride(VigraRandomForestClassifierSerializer::GetStaticNameOfClass(), VigraRandomForestClassifierSerializer::GetStaticNameOfClass(),
                           SerializerDescription, true, itk::CreateObjectFunction<VigraRandomForestClassifierSerializer>::New());
  }

  const char *VigraRandomForestClassifierSerializerFactory::GetITKSourceVersion() const { return ITK_SOURCE_VERSION; }

  const char *VigraRandomForestClassifierSerializerFactory::GetDescription() const { return SerializerDescription; }
} // namespace vexo
