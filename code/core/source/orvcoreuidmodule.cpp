// The one use of GDCM in ORVCore, loaded on the first registration UID.
#include <gdcmUIDGenerator.h>

#include <cstddef>
#include <cstring>

/** Writes a new UID with GDCM's default root into `buffer`; returns its length, 0 on failure. */
extern "C" __attribute__((visibility("default"))) std::size_t orvCoreGenerateUID(char *buffer, std::size_t size)
{
  try
  {
    gdcm::UIDGenerator generator;
    const char *uid = generator.Generate();
    if (uid == nullptr)
      return 0;
    const std::size_t length = std::strlen(uid);
    if (length == 0 || length >= size)
      return 0;
    std::memcpy(buffer, uid, length + 1);
    return length;
  }
  catch (...)
  {
    return 0;
  }
}
