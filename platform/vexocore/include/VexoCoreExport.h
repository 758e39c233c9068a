/*
 * Lets other binaries link against the classes it marks.
 */
#ifndef VEXOCOREEXPORT_H
#define VEXOCOREEXPORT_H

/* Takes precedence over -fvisibility=hidden; GCC and Clang syntax. */
#define VEXOCORE_EXPORT __attribute__((visibility("default")))

#endif
