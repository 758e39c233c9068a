/*
 * Shows a renderer's picture in a Qt widget. The constructor and each resize event pass the
 * widget's size on to the renderer, and a paint event renders anew at the renderer's size into a
 * temporary buffer, which it draws from the top left corner.
 */
#include "qvexorenderwindow.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QtGlobal>

#include <exception>
#include <vector>

QvexoRenderWindow::QvexoRenderWindow(QWidget *parent, const QString &name, vexo::BaseRenderer *renderer, vexo::RenderingManager *renderingManager)
  : QWidget(parent), vexo::RenderWindowBase(name.toStdString(), renderer, renderingManager)
{
  this->setObjectName(name);
  this->GetRenderer()->Resize(static_cast<unsigned int>(this->width()), static_cast<unsigned int>(this->height()));
}

QvexoRenderWindow::~QvexoRenderWindow() = default;

void QvexoRenderWindow::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  this->GetRenderer()->Resize(static_cast<unsigned int>(event->size().width()), static_cast<unsigned int>(event->size().height()));
}

void QvexoRenderWindow::paintEvent(QPaintEvent *)
{
  vexo::BaseRenderer *renderer = this->GetRenderer();
  const int width = static_cast<int>(renderer->GetSizeX());
  const int height = static_cast<int>(renderer->GetSizeY());
  // Three bytes a pixel, rows without padding.
  std::vector<unsigned char> rgb(std::size_t(width) * height * 3, 0);
  try
  {
    renderer->Render(1, rgb.data());
  }
  catch (const std::exception &error)
  {
    // A scene that cannot be drawn leaves the view black; the event loop must go on.
    qWarning("QvexoRenderWindow: %s", error.what());
    // The renderer may have filled part of the buffer before it threw.
    std::fill(rgb.begin(), rgb.end(), 0);
  }
  QPainter painter(this);
  // QImage only wraps the buffer, so rgb must outlive this call. The row length is given because
  // QImage otherwise expects rows in multiples of 4 bytes: 5 pixels take 15 bytes here, not 16.
  painter.drawImage(0, 0, QImage(rgb.data(), width, height, 3 * width, QImage::Format_RGB888));
}
