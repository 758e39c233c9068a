#ifndef RADIOMICSTESTHELPERS_H
#define RADIOMICSTESTHELPERS_H

// What the tests of the radiomics views share: small images built in code, nodes in the storage,
// the views' widgets by object name and clicks that reach widgets on hidden pages.

#include <itkImage.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qvexodatastoragecombobox.h"
#include "veltraworkbenchwindow.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexoguiclicks.h"
#include "vexoguitesting.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexolabelsetimage.h"
#include "vexoworkbench.h"

namespace radiomicstest
{
  const QString StatisticViewId = QStringLiteral("org.vexo.views.radiomicsstatistic");
  const QString TransformationViewId = QStringLiteral("org.vexo.views.radiomicstransform");
  const QString ArithmeticViewId = QStringLiteral("org.vexo.views.radiomicsarithmetric");
  const QString MaskProcessingViewId = QStringLiteral("org.vexo.views.radiomicsmaskprocessing");

  /** A 3-D toolkit image of T with `size` and `spacing` whose voxel at each index is value(index). */
  template <class T>
  vexo::Image::Pointer MakeImage(const itk::Size<3> &size, const std::function<double(const itk::Index<3> &)> &value,
                                 double spacing = 1.0)
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    image->SetRegions(size);
    typename ImageType::SpacingType itkSpacing;
    itkSpacing.Fill(spacing);
    image->SetSpacing(itkSpacing);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(value(it.GetIndex())));
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** A segmentation of `labels` whose label `value` is called `name`. */
  inline vexo::LabelSetImage::Pointer MakeSegmentation(const vexo::Image::Pointer &labels, unsigned short value, const std::string &name)
  {
    auto segmentation = vexo::LabelSetImage::New();
    segmentation->InitializeByLabeledImage(labels);
    segmentation->GetLabelSet(0)->GetLabel(value)->SetName(name);
    return segmentation;
  }

  /** The voxels of `image` as doubles, first axis fastest. */
  inline std::vector<double> Voxels(const vexo::Image *image)
  {
    itk::SmartPointer<itk::Image<double, 3>> values;
    vexo::CastToItkImage(image, values);
    const double *first = values->GetBufferPointer();
    return std::vector<double>(first, first + values->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  /** The names of the nodes below `parent`, in the order they were added. */
  inline std::vector<std::string> ChildNames(vexo::DataStorage *storage, const vexo::DataNode *parent)
  {
    std::vector<std::string> names;
    const vexo::DataStorage::SetOfObjects::ConstPointer children = storage->GetDerivations(parent);
    for (const vexo::DataNode::Pointer &child : *children)
      names.push_back(child->GetName());
    return names;
  }

  /** The selector of input `input` of a layout, or of a widget's layout, found by name: its item
   *  2 input + 1. */
  inline QvexoDataStorageComboBox *Selector(const char *name, int input)
  {
    const QString objectName = QString::fromLatin1(name);
    for (QWidget *top : QApplication::topLevelWidgets())
    {
      QLayout *layout = top->findChild<QLayout *>(objectName);
      if (layout == nullptr)
        if (auto *widget = top->findChild<QWidget *>(objectName))
          layout = widget->layout();
      if (layout != nullptr)
        if (QLayoutItem *item = layout->itemAt(2 * input + 1))
          return qobject_cast<QvexoDataStorageComboBox *>(item->widget());
    }
    ADD_FAILURE() << "no selector " << input << " in " << name;
    return nullptr;
  }

  /** The window at VexoWorkbench's size, to be set before a view opens: the view then docks beside
   *  the data manager as the program shows it. */
  inline void ResizeToWorkbenchSize(veltra::WorkbenchWindow &window)
  {
    window.resize(vexo::WorkbenchWindowSize);
    QApplication::processEvents();
  }

  /** The text of `painted` inside `area`, its pieces joined from left to right; a piece counts
   *  where its baseline starts. */
  inline QString ShownText(const std::vector<vexotest::PaintedText> &painted, const QRect &area)
  {
    std::vector<vexotest::PaintedText> pieces;
    for (const vexotest::PaintedText &piece : painted)
      if (area.contains(piece.at.toPoint()))
        pieces.push_back(piece);
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto &a, const auto &b) { return a.at.x() < b.at.x(); });
    QString text;
    for (const vexotest::PaintedText &piece : pieces)
      text += piece.text;
    return text;
  }

  /** The text `widget` paints inside `area` of its own coordinates. */
  inline QString ShownText(QWidget *widget, const QRect &area) { return ShownText(vexotest::PaintedTexts(widget), area); }

  using vexotest::AddNode;
  using vexotest::Click;
  using vexotest::Reveal;
  using vexotest::SetTicked;
  using vexotest::Widget;
} // namespace radiomicstest

#endif
