#ifndef SCREENSHOTSCENE_H
#define SCREENSHOTSCENE_H

#include <string>
#include <utility>
#include <vector>

#include "vexocolorproperty.h"
#include "vexocoreimage.h"
#include "vexodatastorage.h"

namespace screenshot
{
  /** The keys under which a binary image's node holds its colour. */
  inline const char *const ColorKeys[] = {"color", "binaryimage.hoveringannotationcolor", "binaryimage.hoveringcolor",
                                          "binaryimage.selectedannotationcolor", "binaryimage.selectedcolor"};

  /** The ten colours that binary images take in turn. */
  std::vector<vexo::ColorProperty::Pointer> MakeColorTable();

  /** Adds one node per image, named by its file, in the order given. The binary image met as number
   *  k (counting binary images only, from 0) shares entry k mod 10 of `colors` under every colour
   *  key; the others get no colour. A node is binary when its "binary" flag is set. */
  void AddImageNodes(vexo::DataStorage &storage,
                     const std::vector<std::pair<std::string, vexo::Image::Pointer>> &images,
                     const std::vector<vexo::ColorProperty::Pointer> &colors);
} // namespace screenshot

#endif
