/*
 * Gives serializers their default class list and a random file name that is drawn again until no
 * entry of the working folder begins with it.
 */
#include "vexobasedataserializer.h"

#include <filesystem>
#include <random>
#include <system_error>
#include <typeinfo>

namespace vexo
{
  std::vector<std::string> BaseDataSerializer::GetClassHierarchy() const
  {
    return {GetStaticNameOfClass(), typeid(itk::Object).name(), typeid(itk::LightObject).name()};
  }

  std::string BaseDataSerializer::GetUniqueFilenameInWorkingDirectory() const
  {
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    // Both bounds are inclusive and sizeof counts the closing zero: 62 characters give 63, so the
    // last index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(characters) - 2);
    auto taken = [this](const std::string &name) {
      std::error_code error;
      // A folder that cannot be opened yields no entries, and the name counts as free.
      for (const auto &entry : std::filesystem::directory_iterator(m_WorkingDirectory, error))
        if (entry.path().filename().string().compare(0, name.size(), name) == 0)
          return true;
      return false;
    };
    std::string name;
    do
    {
      name.clear();
      for (int i = 0; i < 16; ++i)
        name += characters[pick(source)];
    } while (taken(name));
    return name;
  }
} // namespace vexo
