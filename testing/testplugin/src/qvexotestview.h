#ifndef QVEXOTESTVIEW_H
#define QVEXOTESTVIEW_H

#include <QStringList>

#include "qvexoabstractview.h"

namespace Ui
{
  class QvexoTestViewControls;
}

/** The test plug-in's view, built as the toolkit's views are: a designer form, an image and a mask
 *  selector in the input group, a button that stores a result node under the image's node (or
 *  shows a message box), one that copies the selected names to the clipboard, and the data
 *  manager's selection shown in a label. The properties let tests read what the platform did. */
class QvexoTestView : public QvexoAbstractView
{
  Q_OBJECT
  Q_PROPERTY(int createQtPartControlCalls MEMBER m_CreateCalls)
  Q_PROPERTY(QString selectionSource MEMBER m_SelectionSource)
  Q_PROPERTY(QStringList selectedNodes MEMBER m_SelectedNodes)

public:
  QvexoTestView();
  ~QvexoTestView() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;

protected slots:
  void StoreButtonPressed();
  void CopyButtonPressed();

private:
  Ui::QvexoTestViewControls *m_Controls = nullptr;
  int m_CreateCalls = 0;
  QString m_SelectionSource;
  QStringList m_SelectedNodes;
};

#endif
