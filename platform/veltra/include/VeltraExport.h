/*
 * Keeps marked symbols exported even when the build hides symbols by default.
 */
#ifndef VELTRAEXPORT_H
#define VELTRAEXPORT_H

#define VELTRA_EXPORT __attribute__((visibility("default")))

#endif
