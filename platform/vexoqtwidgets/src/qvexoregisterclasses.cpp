#include "qvexoregisterclasses.h"

#include <QMetaType>

#include <cstdlib>

#include "qvexorenderwindow.h"

void QvexoRegisterClasses()
{
  qRegisterMetaType<QvexoRenderWindow *>("QvexoRenderWindow*");
}

void QvexoPreferOffscreenPlatform()
{
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0')
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
