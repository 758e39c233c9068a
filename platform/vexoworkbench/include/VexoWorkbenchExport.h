/*
 * Keeps marked classes visible outside their library under hidden default visibility.
 */
#ifndef VEXOWORKBENCHEXPORT_H
#define VEXOWORKBENCHEXPORT_H

#define VEXOWORKBENCH_EXPORT __attribute__((visibility("default")))

#endif
