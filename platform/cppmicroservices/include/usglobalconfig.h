#ifndef USGLOBALCONFIG_H
#define USGLOBALCONFIG_H

// Functions that every module defines for itself (its module context, its activator start) are
// hidden, so that one shared library never binds to another library's copy.
#if defined(__GNUC__) || defined(__clang__)
#define US_HIDDEN __attribute__((visibility("hidden")))
#else
#error "The module glue relies on hidden visibility (GCC or Clang)."
#endif

#endif
