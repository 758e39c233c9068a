#ifndef VEXOWORKBENCHFIXTURE_H
#define VEXOWORKBENCHFIXTURE_H

// The workbench in the test's process: a data storage, the workbench window with the data manager,
// the plug-ins of the build's plug-in folder and of the test plug-in folder started, and views
// opened by id.

#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "veltraiworkbenchpart.h"
#include "vexodatastorage.h"
#include "vexoworkbench.h"

class QObject;

namespace vexotest
{
  /** The folder of the test plug-in "org.vexo.gui.qt.testview" (build/testing/plugins): never
   *  beside the programs, so a test that uses the test view names it, as a user names a folder
   *  with --plugin-folder. */
  QString TestPluginFolder();

  class WorkbenchTest : public ::testing::Test
  {
  protected:
    /** Builds the workbench on `storage`, loads and starts the plug-ins beside the test program
     *  (the suite's) and those of TestPluginFolder(), shows the window and waits until it is
     *  exposed. */
    void SetUp() override;
    /** Closes every view and ends the workbench. */
    void TearDown() override;

    /** Opens the view and waits for its widgets; null when it could not be opened. */
    veltra::IViewPart::Pointer OpenView(const QString &viewId);
    /** The open view's QObject (its properties and slots), or null. */
    QObject *ViewObject(const QString &viewId) const;

    vexo::StandaloneDataStorage::Pointer storage = vexo::StandaloneDataStorage::New();
    std::unique_ptr<vexo::Workbench> workbench;
  };
} // namespace vexotest

#endif
