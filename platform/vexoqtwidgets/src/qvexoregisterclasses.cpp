#include "qvexoregisterclasses.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QMetaType>
#include <QScreen>

#include <cstdlib>

#include "qvexorenderwindow.h"

void QvexoRegisterClasses()
{
  qRegisterMetaType<QvexoRenderWindow *>("QvexoRenderWindow*");
}

namespace
{
  /** Qt 5.15's offscreen platform never deletes its screen (with its platform screen and cursor)
   *  when the application ends. Their addresses, kept here for good, make that memory Qt's kept
   *  memory rather than a leak that every run would report; nothing else is kept. */
  void KeepOffscreenScreens()
  {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      return;
    static QList<QScreen *> *kept = new QList<QScreen *>;
    kept->append(QGuiApplication::screens());
  }
} // namespace

void QvexoPreferOffscreenPlatform()
{
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0')
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static const bool registered = [] {
    // Called from the application's destructor, while the screens still exist.
    qAddPostRoutine(KeepOffscreenScreens);
    return true;
  }();
  (void)registered;
}
