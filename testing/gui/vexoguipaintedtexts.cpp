/*
 * Collects the texts a widget paints by letting it draw onto a device that produces no picture.
 * PaintedTexts() renders the widget into a RecordingDevice, whose engine, a TextRecorder, appends
 * each text item to the vector of the calling function. Device and engine hold references to that
 * vector and to the widget, so both must outlive the render.
 */
#include "vexoguitesting.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QTransform>

#include <climits>

namespace vexotest
{
  namespace
  {
    /** Draws nothing and keeps each text item with the point where it starts. */
    class TextRecorder : public QPaintEngine
    {
    public:
      // All features are claimed so that QPainter emulates none of them itself and hands
      // transforms on to updateState().
      explicit TextRecorder(std::vector<PaintedText> &texts) : QPaintEngine(QPaintEngine::AllFeatures), m_Texts(texts) {}

      bool begin(QPaintDevice *) override { return true; }
      bool end() override { return true; }
      Type type() const override { return QPaintEngine::User; }
      void updateState(const QPaintEngineState &state) override
      {
        // The state names only what changed since the last update, so the transform is kept for
        // the texts that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
          m_Transform = state.transform();
      }
      // The base class draws the other shapes through these two.
      void drawPath(const QPainterPath &) override {}
      void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
      void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
      // Maps the start through the current transform: after a translation by (10, 5), a text drawn
      // at (3, 12) is recorded at (13, 17).
      void drawTextItem(const QPointF &at, const QTextItem &item) override { m_Texts.push_back({item.text(), m_Transform.map(at)}); }

    private:
      std::vector<PaintedText> &m_Texts;
      QTransform m_Transform;
    };

    /** A device of the widget's size and resolution, so that texts are laid out as on screen. */
    class RecordingDevice : public QPaintDevice
    {
    public:
      RecordingDevice(const QWidget &widget, std::vector<PaintedText> &texts) : m_Widget(widget), m_Engine(texts) {}
      QPaintEngine *paintEngine() const override { return &m_Engine; }

    protected:
      int metric(PaintDeviceMetric metric) const override
      {
        switch (metric)
        {
        case PdmWidth:
          return m_Widget.width();
        case PdmHeight:
          return m_Widget.height();
        case PdmWidthMM:
          return m_Widget.widthMM();
        case PdmHeightMM:
          return m_Widget.heightMM();
        case PdmNumColors:
          return INT_MAX;
        case PdmDepth:
          return 32;
        case PdmDpiX:
          return m_Widget.logicalDpiX();
        case PdmDpiY:
          return m_Widget.logicalDpiY();
        case PdmPhysicalDpiX:
          return m_Widget.physicalDpiX();
        case PdmPhysicalDpiY:
          return m_Widget.physicalDpiY();
        case PdmDevicePixelRatio:
          return 1;
        case PdmDevicePixelRatioScaled:
          return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
      }

    private:
      const QWidget &m_Widget;
      // Mutable because paintEngine() is const yet must return a pointer through which QPainter
      // changes the engine.
      mutable TextRecorder m_Engine;
    };
  } // namespace

  std::vector<PaintedText> PaintedTexts(QWidget *widget)
  {
    std::vector<PaintedText> texts;
    RecordingDevice device(*widget, texts);
    // Empty render flags leave out DrawChildren, so texts of child widgets are not recorded.
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return texts;
  }
} // namespace vexotest
