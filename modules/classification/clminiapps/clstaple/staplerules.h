#ifndef STAPLERULES_H
#define STAPLERULES_H

// The texts and the foreground label of VexoCLStaple, shared with its tests.

namespace vexo
{
  namespace staple
  {
    /** The label that counts as foreground; every other value is background. */
    constexpr unsigned char ForegroundValue = 2;
    constexpr const char *UsageText = "Usage: VexoCLStaple <output file> <segmentation> [<segmentation> ...]";
    constexpr const char *NoForegroundText = "No segmentation holds the foreground label 2: there is nothing to estimate";
    constexpr const char *AllForegroundText =
      "Every segmentation holds the foreground label 2 everywhere: there is no background to estimate";
    constexpr const char *SizeMismatchText = "The segmentation ";
  } // namespace staple
} // namespace vexo

#endif
