/*
 * Supplies the views with input selectors, checks what is selected in them, stores results and
 * turns exceptions into text. AddInput and SelectedNode depend on the same layout convention, two
 * items per input, so they must change together. The checks show their own message, so a caller
 * only has to stop on false or null.
 */
#include "qvexoradiomicsviewcommon.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>

#include <cmath>
#include <limits>

#include "qvexodatastoragecombobox.h"
#include "vexogenericproperty.h"

namespace vexo
{
  namespace radiomics
  {
    void ShowMessage(const QString &text)
    {
      QMessageBox box;
      box.setText(text);
      box.exec();
    }

    QvexoDataStorageComboBox *AddInput(QLayout *group, const QString &label, DataStorage *storage,
                                       const NodePredicateBase *predicate)
    {
      // Created without a parent: the layout hands both widgets to the widget it is installed on,
      // which then deletes them.
      auto *selector = new QvexoDataStorageComboBox(storage, predicate);
      group->addWidget(new QLabel(label));
      group->addWidget(selector);
      return selector;
    }

    DataNode::Pointer SelectedNode(QLayout *group, int input)
    {
      // Input 0 is item 1, input 1 is item 3. An index past the end gives a null item and a widget
      // of another type a null cast; both end as a null node, like an empty selection.
      QLayoutItem *item = group->itemAt(2 * input + 1);
      auto *selector = item != nullptr ? qobject_cast<QvexoDataStorageComboBox *>(item->widget()) : nullptr;
      return selector != nullptr ? selector->GetSelectedNode() : DataNode::Pointer();
    }

    bool SelectedImages(QLayout *group, int count, std::vector<DataNode::Pointer> &nodes, std::vector<Image::Pointer> &images,
                        const char *missingText)
    {
      // After a false return the lists may be partly filled and must not be used.
      nodes.clear();
      images.clear();
      for (int input = 0; input < count; ++input)
      {
        DataNode::Pointer node = SelectedNode(group, input);
        if (node.IsNull())
        {
          ShowMessage(QString::fromUtf8(missingText));
          return false;
        }
        nodes.push_back(node);
      }
      // A pass of its own, so that missing data in a later node is reported before an earlier
      // node's data of the wrong type.
      for (const DataNode::Pointer &node : nodes)
        if (node->GetData() == nullptr)
        {
          ShowMessage(QString::fromUtf8(missingText));
          return false;
        }
      for (const DataNode::Pointer &node : nodes)
      {
        Image::Pointer image = dynamic_cast<Image *>(node->GetData());
        if (image.IsNull())
        {
          ShowMessage(QString::fromUtf8(ProcessingErrorText));
          return false;
        }
        images.push_back(image);
      }
      return true;
    }

    Image::Pointer CheckedImage(const DataNode::Pointer &node, const char *missingText)
    {
      if (node.IsNull() || node->GetData() == nullptr)
      {
        ShowMessage(QString::fromUtf8(missingText));
        return nullptr;
      }
      Image::Pointer image = dynamic_cast<Image *>(node->GetData());
      if (image.IsNull())
        ShowMessage(QString::fromUtf8(ProcessingErrorText));
      return image;
    }

    void AddResultNode(DataStorage *storage, BaseData *data, const std::string &name, DataNode *parent)
    {
      // Name and data are set before the node enters the storage, so whoever reacts to the
      // addition finds it complete.
      auto node = DataNode::New();
      node->SetProperty("name", StringProperty::New(name));
      node->SetData(data);
      storage->Add(node, parent);
    }

    QString ExceptionText(const std::exception_ptr &error)
    {
      // The pointer must not be null. ITK's exception derives from std::exception, so its handler
      // has to come first; what() would add the source location to the description.
      try
      {
        std::rethrow_exception(error);
      }
      catch (const itk::ExceptionObject &exception)
      {
        return QString::fromUtf8(exception.GetDescription());
      }
      catch (const std::exception &exception)
      {
        return QString::fromUtf8(exception.what());
      }
      catch (...)
      {
      }
      return QString::fromUtf8(UnknownErrorText);
    }

    float NarrowToFloat(double value)
    {
      // 1e39 becomes infinity and -1e39 minus infinity. NaN fails both comparisons and is passed
      // on as NaN by the cast.
      constexpr double largest = std::numeric_limits<float>::max();
      if (value > largest)
        return std::numeric_limits<float>::infinity();
      if (value < -largest)
        return -std::numeric_limits<float>::infinity();
      return static_cast<float>(value);
    }
  } // namespace radiomics
} // namespace vexo
