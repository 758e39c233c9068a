// Filled in by the table it names.
#include <gtest/gtest.h>
