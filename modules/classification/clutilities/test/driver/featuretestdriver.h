#ifndef FEATURETESTDRIVER_H
#define FEATURETESTDRIVER_H

// The feature-class test driver: loads an image and a mask, runs the feature classes switched on by
// the command line and appends their values to a ";"-separated table.

#include <ostream>
#include <string>
#include <vector>

#include "vexoabstractglobalimagefeature.h"

namespace featuretestdriver
{
  using FeatureClassList = std::vector<vexo::AbstractGlobalImageFeature::Pointer>;

  /** Every feature class of the library, each a fresh object. */
  FeatureClassList FeatureClasses();

  /** Option that runs the classes slice by slice along the given axis. */
  constexpr const char *SliceWiseKey = "slice-wise";

  constexpr const char *NoImageMessage = "The file holds no image: ";
  constexpr const char *MaskMismatchMessage = "The mask does not cover the image voxel by voxel: ";
  constexpr const char *NoFeatureClassMessage = "No feature class is switched on. Feature classes:";
  constexpr const char *DecimalPointMessage =
    "The decimal point must differ from the cell separator \";\" and from a line break, not be the text: ";

  /**
   * Runs the driver on `arguments` (arguments[0] is the program name) with the given classes and
   * returns the exit code: 0 after the table is written and closed or the help text is printed on
   * `out`, non-zero when the command line is wrong (the parser has reported it). Throws on every
   * other failure, a failed write of the table included; the table then keeps its earlier content.
   */
  int Run(const std::vector<std::string> &arguments, const FeatureClassList &classes, std::ostream &out);
} // namespace featuretestdriver

#endif
