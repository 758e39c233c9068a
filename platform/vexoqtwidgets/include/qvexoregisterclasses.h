#ifndef QVEXOREGISTERCLASSES_H
#define QVEXOREGISTERCLASSES_H

#include "VexoQtWidgetsExport.h"

/** Registers the widgets' types with Qt's meta-type system, so that their pointers can travel in
 *  queued signals and QVariants. Call it once after the QApplication exists. */
VEXOQTWIDGETS_EXPORT void QvexoRegisterClasses();

/** Makes Qt draw off screen unless the user chose a platform: sets QT_QPA_PLATFORM to "offscreen"
 *  when it is unset or empty. Call it before the QApplication is made, so that a program runs
 *  without a display. On the offscreen platform it also keeps, when the application ends, the
 *  address of the screen that Qt 5.15 never deletes, so that leak checkers see it as kept. */
VEXOQTWIDGETS_EXPORT void QvexoPreferOffscreenPlatform();

#endif
