/*
 * Holds the reference count behind the smart pointers, the destructors of the workbench
 * interfaces, and a process-wide table that makes objects from class names. A class is registered
 * with its constructor and destructor functions, type() turns its name into a number, and
 * construct() and destroy() work with that number. Entries are never removed, so a number stays
 * valid once given. A mutex guards the table, while the functions taken from it run outside the
 * lock.
 */
#include "veltraextensiontype.h"
#include "veltraiworkbenchpart.h"
#include "veltraiworkbenchwindow.h"
#include "veltraobject.h"
#include "veltraselection.h"

#include <QByteArray>

#include <mutex>
#include <typeinfo>
#include <vector>

namespace veltra
{
  Object::~Object() = default;

  void Object::Register() const { m_ReferenceCount.fetch_add(1); }

  void Object::UnRegister(bool del) const
  {
    // fetch_sub returns the count before the decrement, so 1 means that the last reference has
    // gone: from 2 the object stays, from 1 it is deleted unless `del` is false.
    if (m_ReferenceCount.fetch_sub(1) == 1 && del)
      delete this;
  }

  QString Object::GetClassName() const { return QString::fromLatin1(typeid(*this).name()); }

  IWorkbenchPartSite::~IWorkbenchPartSite() = default;
  IViewSite::~IViewSite() = default;
  IWorkbenchPart::~IWorkbenchPart() = default;
  IViewPart::~IViewPart() = default;
  IExecutableExtension::~IExecutableExtension() = default;
  ISelection::~ISelection() = default;
  ISelectionListener::~ISelectionListener() = default;
  ISelectionService::~ISelectionService() = default;
  IWorkbenchWindow::~IWorkbenchWindow() = default;

  namespace
  {
    struct RegisteredType
    {
      QByteArray name;
      ExtensionType::Destructor destructor;
      ExtensionType::Constructor constructor;
    };

    struct TypeTable
    {
      std::mutex mutex;
      std::vector<RegisteredType> types;
    };

    TypeTable &Types()
    {
      // Created on first use, so registration from static initialisers works whatever order they
      // run in.
      static TypeTable table;
      return table;
    }
  } // namespace

  int ExtensionType::registerType(const char *typeName, Destructor destructor, Constructor constructor)
  {
    if (typeName == nullptr || *typeName == '\0' || destructor == nullptr || constructor == nullptr)
      return 0;
    TypeTable &table = Types();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Numbers are index plus one, which leaves 0 for failure: the first class gets 1, the second
    // 2, and registering the first again returns 1 and keeps its original functions.
    for (std::size_t i = 0; i < table.types.size(); ++i)
      if (table.types[i].name == typeName)
        return static_cast<int>(i + 1);
    table.types.push_back({QByteArray(typeName), destructor, constructor});
    return static_cast<int>(table.types.size());
  }

  int ExtensionType::type(const char *typeName)
  {
    if (typeName == nullptr)
      return 0;
    TypeTable &table = Types();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (std::size_t i = 0; i < table.types.size(); ++i)
      if (table.types[i].name == typeName)
        return static_cast<int>(i + 1);
    return 0;
  }

  QByteArray ExtensionType::typeName(int type)
  {
    TypeTable &table = Types();
    std::lock_guard<std::mutex> lock(table.mutex);
    return type > 0 && static_cast<std::size_t>(type) <= table.types.size() ? table.types[type - 1].name : QByteArray();
  }

  bool ExtensionType::isRegistered(int type) { return !typeName(type).isEmpty(); }

  void *ExtensionType::construct(int type, const void *copy)
  {
    Constructor constructor = nullptr;
    {
      TypeTable &table = Types();
      std::lock_guard<std::mutex> lock(table.mutex);
      if (type <= 0 || static_cast<std::size_t>(type) > table.types.size())
        return nullptr;
      constructor = table.types[type - 1].constructor;
    }
    // Called after the lock is released: a constructor that uses ExtensionType itself would
    // otherwise deadlock on the non-recursive mutex.
    return constructor(copy);
  }

  void ExtensionType::destroy(int type, void *data)
  {
    Destructor destructor = nullptr;
    {
      TypeTable &table = Types();
      std::lock_guard<std::mutex> lock(table.mutex);
      if (type <= 0 || static_cast<std::size_t>(type) > table.types.size())
        return;
      destructor = table.types[type - 1].destructor;
    }
    if (data != nullptr)
      destructor(data);
  }
} // namespace veltra
