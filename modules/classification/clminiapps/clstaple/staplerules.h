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
    /** The arguments, one line each, printed after UsageText. */
    constexpr const char *UsageLines =
      "  <output file>   the estimate written: per voxel the probability of the foreground, a float image\n"
      "  <segmentation>  a segmentation of the structure, label 2 its foreground; one per rater, the first one giving the grid\n"
      "  -h, --help      as the only argument: this text on standard output";
    constexpr const char *NoForegroundText = "No segmentation holds the foreground label 2: there is nothing to estimate";
    constexpr const char *AllForegroundText =
      "Every segmentation holds the foreground label 2 everywhere: there is no background to estimate";
    constexpr const char *SizeMismatchText = "The segmentation ";
  } // namespace staple
} // namespace vexo

#endif
