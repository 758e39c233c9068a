#ifndef VEXOORVANECOREHELPER_H
#define VEXOORVANECOREHELPER_H

// The built-in plug-in "org.vexo.orvane.core.helper" of the desktop application: the algorithm
// browser and the folders it searches for deployed registration algorithms.

#include <string>
#include <vector>

#include "ctkpluginactivator.h"

namespace vexo
{
  constexpr const char *OrvaneCoreHelperPluginId = "org.vexo.orvane.core.helper";
  constexpr const char *AlgorithmBrowserViewId = "org.vexo.views.orvane.algorithm.browser";

  /** Folders searched besides the default ones (orv::deployment::getDefaultAlgorithmFolders),
   *  after them and in this order: the application's "--algorithm-folder" options. Each must be
   *  an absolute path; others are never searched. A browser opened later searches them. GUI thread. */
  void SetAdditionalAlgorithmFolders(const std::vector<std::string> &folders);
  /** The folders the algorithm browser searches: the default ones, then the additional ones. */
  std::vector<std::string> GetAlgorithmFolders();

  /** Registers the algorithm browser's view class when the plug-in starts. */
  class OrvaneCoreHelperActivator : public ctkPluginActivator
  {
  public:
    void start(ctkPluginContext *context) override;
    /** The class stays registered: the plug-in is part of the program. */
    void stop(ctkPluginContext *context) override;
  };
} // namespace vexo

#endif
