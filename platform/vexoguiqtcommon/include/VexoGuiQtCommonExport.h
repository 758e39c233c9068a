/*
 * Makes the classes and functions marked with it visible outside their shared library.
 */
#ifndef VEXOGUIQTCOMMONEXPORT_H
#define VEXOGUIQTCOMMONEXPORT_H

#define VEXOGUIQTCOMMON_EXPORT __attribute__((visibility("default")))

#endif
