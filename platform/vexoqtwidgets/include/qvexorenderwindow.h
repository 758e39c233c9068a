#ifndef QVEXORENDERWINDOW_H
#define QVEXORENDERWINDOW_H

#include <QString>
#include <QWidget>

#include "VexoQtWidgetsExport.h"
#include "vexorenderwindowbase.h"

/** A Qt window that shows one view: its renderer draws the nodes of its data storage at the slice
 *  its navigation controller shows, in software, so that it needs no graphics driver. The renderer
 *  takes the widget's size whenever the widget is resized, also while no event loop runs. */
class VEXOQTWIDGETS_EXPORT QvexoRenderWindow : public QWidget, public vexo::RenderWindowBase
{
  Q_OBJECT

public:
  /** Uses `renderer`, or a new renderer named `name`, registered with `renderingManager` or, when
   *  none is given, with the global rendering manager. */
  explicit QvexoRenderWindow(QWidget *parent = nullptr,
                             const QString &name = "unnamed renderwindow",
                             vexo::BaseRenderer *renderer = nullptr,
                             vexo::RenderingManager *renderingManager = nullptr);
  ~QvexoRenderWindow() override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
};

#endif
