#ifndef VELTRAEXTENSIONTYPE_H
#define VELTRAEXTENSIONTYPE_H

#include <QByteArray>
#include <QObject>

#include "VeltraExport.h"

namespace veltra
{
  /** The classes that plug-ins make available to the workbench by name (the "class" attribute of a
   *  view declaration). A constructor function returns its new object as a pointer to the object's
   *  QObject, converted to void*; a destructor function deletes such an object through its virtual
   *  destructor. ExtensionConstructor<T> and ExtensionDestructor are such functions. The process
   *  keeps the registrations until it ends (plug-in libraries stay loaded). */
  class VELTRA_EXPORT ExtensionType
  {
  public:
    using Destructor = void (*)(void *);
    using Constructor = void *(*)(const void *);

    /** Registers `typeName` and returns its type id (above 0). A name registered before keeps its
     *  first functions and id. 0 for an empty name or a missing function. */
    static int registerType(const char *typeName, Destructor destructor, Constructor constructor);
    /** The type id of `typeName`, 0 when it is not registered. */
    static int type(const char *typeName);
    static QByteArray typeName(int type);
    static bool isRegistered(int type);
    /** A new object of the type (its QObject, as void*); null when the type is not registered. */
    static void *construct(int type, const void *copy = nullptr);
    /** Deletes an object made by construct(type). */
    static void destroy(int type, void *data);
  };

  template <class T>
  void *ExtensionConstructor(const void *)
  {
    return static_cast<QObject *>(new T());
  }

  inline void ExtensionDestructor(void *object) { delete static_cast<QObject *>(object); }
} // namespace veltra

#endif
