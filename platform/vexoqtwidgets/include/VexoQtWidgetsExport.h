/*
 * Makes marked classes and functions visible outside their shared library.
 */
#ifndef VEXOQTWIDGETSEXPORT_H
#define VEXOQTWIDGETSEXPORT_H

#define VEXOQTWIDGETS_EXPORT __attribute__((visibility("default")))

#endif
