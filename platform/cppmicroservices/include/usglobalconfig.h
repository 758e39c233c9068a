#ifndef USGLOBALCONFIG_H
#define USGLOBALCONFIG_H

// Symbols that every module defines for itself (its module context, its activator entry) are
// hidden, so that one shared library never binds to another library's copy.
#if defined(__GNUC__) || defined(__clang__)
#define US_HIDDEN __attribute__((visibility("hidden")))
#define US_WEAK __attribute__((weak))
#else
#error "The module glue relies on hidden visibility and weak symbols (GCC or Clang)."
#endif

#endif
