#include "vexohdf5filechecks.h"
#include "vexohdf5handles.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace vexo
{
  namespace imagefilechecks
  {
    namespace
    {
      /** Names taken from the file are shown up to this length. */
      constexpr std::size_t MaximumShownName = 1024;

      /** A name the file stores, which HDF5 copies into a buffer of `size` bytes (with its NUL). */
      template <class Copy>
      std::string StoredName(Copy copy)
      {
        std::vector<char> name(MaximumShownName + 1, '\0');
        copy(name.data(), name.size());
        name.back() = '\0';
        return name.data();
      }

      /** Where the values of a dataset lie when not in the file, as the end of the refusal ("external
       *  raw storage in ..."); empty when they lie in the file. Only the creation properties are
       *  read: the extent or the values of a virtual dataset would open its source files. */
      std::string OutsideStorage(hid_t dataset, const std::string &name)
      {
        const HDF5Id properties(H5Dget_create_plist(dataset), &H5Pclose);
        const int externalFiles = properties.IsValid() ? H5Pget_external_count(properties.Get()) : -1;
        const H5D_layout_t layout = properties.IsValid() ? H5Pget_layout(properties.Get()) : H5D_LAYOUT_ERROR;
        if (externalFiles < 0 || layout == H5D_LAYOUT_ERROR)
          throw CheckFailure() << "the storage of the dataset \"" << name << "\" cannot be examined";
        if (externalFiles > 0)
        {
          const std::string file = StoredName([&](char *text, std::size_t size) {
            off_t offset = 0;
            hsize_t bytes = 0;
            H5Pget_external(properties.Get(), 0, size - 1, text, &offset, &bytes);
          });
          return "external raw storage in \"" + file + "\"";
        }
        if (layout == H5D_VIRTUAL)
        {
          std::size_t mappings = 0;
          if (H5Pget_virtual_count(properties.Get(), &mappings) < 0 || mappings == 0)
            return "a virtual dataset";
          const std::string file =
            StoredName([&](char *text, std::size_t size) { H5Pget_virtual_filename(properties.Get(), 0, text, size); });
          return "a virtual dataset drawing on \"" + file + "\"";
        }
        return "";
      }

      /** The bytes of values a dataset declares (its elements times the size of its type), at
       *  most UINT64_MAX; read from its dataspace and type, not from its values. */
      std::uint64_t DeclaredBytes(hid_t dataset, const std::string &name)
      {
        const HDF5Id space(H5Dget_space(dataset), &H5Sclose);
        const HDF5Id type(H5Dget_type(dataset), &H5Tclose);
        const hssize_t elements = space.IsValid() ? H5Sget_simple_extent_npoints(space.Get()) : -1;
        const std::size_t size = type.IsValid() ? H5Tget_size(type.Get()) : 0;
        if (elements < 0 || size == 0)
          throw CheckFailure() << "the shape or type of the dataset \"" << name << "\" cannot be read";
        const auto count = static_cast<std::uint64_t>(elements);
        return count != 0 && size > UINT64_MAX / count ? UINT64_MAX : count * size;
      }

      /** The walk over the links of the file: the first refusal, the objects already seen, and the
       *  bytes of values the datasets declare with their bound (none when 0). */
      struct Walk
      {
        hid_t file;
        std::set<haddr_t> seen;
        std::string refusal;
        std::uint64_t fileBytes = 0;
        std::uint64_t boundBytes = 0;
        std::uint64_t declaredBytes = 0;
      };

      /** Judges one link (its name is its path from the root group); 1 stops the walk at a refusal. */
      herr_t VisitLink(hid_t, const char *name, const H5L_info_t *info, void *data)
      {
        Walk &walk = *static_cast<Walk *>(data);
        try
        {
          if (info->type == H5L_TYPE_SOFT)
            return 0;
          if (info->type == H5L_TYPE_EXTERNAL)
          {
            // The value holds the file's and the object's names; one cut short is not unpacked, and
            // the NUL after the buffer's end bounds the search for its end.
            const std::size_t size = std::min<std::size_t>(info->u.val_size, MaximumShownName);
            std::vector<char> value(size + 1, '\0');
            const char *file = nullptr;
            const char *object = nullptr;
            unsigned flags = 0;
            const bool unpacked = H5Lget_val(walk.file, name, value.data(), size, H5P_DEFAULT) >= 0 &&
                                  H5Lunpack_elink_val(value.data(), size, &flags, &file, &object) >= 0 && file != nullptr;
            walk.refusal = std::string("the link \"") + name + "\" " + OutsideLinkText + " (an external link" +
                           (unpacked ? std::string(" to \"") + file + "\"" : std::string()) + ")";
            return 1;
          }
          if (info->type != H5L_TYPE_HARD)
          {
            walk.refusal = std::string("the link \"") + name + "\" is a user-defined link (of type " + std::to_string(info->type) +
                           "), which HDF5 may follow into another file";
            return 1;
          }
          if (!walk.seen.insert(info->u.address).second)
            return 0;
          // By its address: opening by name would walk the path again.
          const HDF5Id object(H5Oopen_by_addr(walk.file, info->u.address), &H5Oclose);
          if (!object.IsValid())
          {
            walk.refusal = std::string("the object \"") + name + "\" cannot be opened";
            return 1;
          }
          if (H5Iget_type(object.Get()) != H5I_DATASET)
            return 0;
          const std::string outside = OutsideStorage(object.Get(), name);
          if (!outside.empty())
          {
            walk.refusal = std::string("the dataset \"") + name + "\" " + OutsideValuesText + " (" + outside + ")";
            return 1;
          }
          if (walk.boundBytes == 0)
            return 0;
          const std::uint64_t bytes = DeclaredBytes(object.Get(), name);
          walk.declaredBytes = bytes > UINT64_MAX - walk.declaredBytes ? UINT64_MAX : walk.declaredBytes + bytes;
          if (walk.declaredBytes <= walk.boundBytes)
            return 0;
          walk.refusal = std::string("the datasets up to \"") + name + "\" (of " + std::to_string(bytes) + " bytes) declare " +
                         std::to_string(walk.declaredBytes) + " bytes of values, more than the file's " + std::to_string(walk.fileBytes) +
                         " bytes can hold";
          return 1;
        }
        catch (const std::exception &failure)
        {
          // No exception may cross HDF5's C frames.
          walk.refusal = failure.what();
          return 1;
        }
      }
    } // namespace

    namespace
    {
      /** The walk of the two checks; `boundDeclared` bounds the bytes the datasets declare. */
      void CheckHdf5File(const std::string &path, bool boundDeclared)
      {
        // HDF5 opens the file by name, and would wait on a named pipe.
        const std::uint64_t fileBytes = RegularFileSize(path, "the file");
        const QuietHDF5 quiet;
        const HDF5Id file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), &H5Fclose);
        if (!file.IsValid())
          return;
        Walk walk{file.Get(), {}, {}};
        walk.fileBytes = fileBytes;
        if (boundDeclared)
          walk.boundBytes = fileBytes > UINT64_MAX / DeflateRatio ? UINT64_MAX : std::max<std::uint64_t>(fileBytes * DeflateRatio, 1);
        // H5Lvisit goes down hard links only; soft and external links are passed to the callback.
        const herr_t visited = H5Lvisit(file.Get(), H5_INDEX_NAME, H5_ITER_INC, &VisitLink, &walk);
        if (!walk.refusal.empty())
          throw CheckFailure() << walk.refusal;
        if (visited < 0)
          throw CheckFailure() << "the groups of the HDF5 file cannot be listed";
      }
    } // namespace

    void CheckHdf5FileSelfContained(const std::string &path) { CheckHdf5File(path, false); }

    void CheckHdf5ImageFile(const std::string &path) { CheckHdf5File(path, true); }
  } // namespace imagefilechecks
} // namespace vexo
