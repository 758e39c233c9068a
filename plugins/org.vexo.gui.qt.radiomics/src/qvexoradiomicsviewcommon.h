#ifndef QVEXORADIOMICSVIEWCOMMON_H
#define QVEXORADIOMICSVIEWCOMMON_H

// What the four radiomics views share: their messages, the input selectors of a form's input
// group, the input check, the result nodes and the report of a failed operation.

#include <QString>

#include <exception>
#include <string>
#include <vector>

#include <itkMacro.h>

#include "vexocoreimage.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexonodepredicatebase.h"

class QLayout;
class QvexoDataStorageComboBox;

namespace vexo
{
  namespace radiomics
  {
    constexpr const char *MissingImagesText = "Please specify the images that shlould be used.";
    constexpr const char *ProcessingErrorText = "Error during processing the specified images.";
    constexpr const char *MissingSecondImageText = "Please specify the second images that should be used.";
    /** Starts the refusal of wavelet counts whose results do not fit into the machine's memory. */
    constexpr const char *WaveletMemoryText = "Wavelet Transformation: ";
    /** Shown for an exception that carries no text of its own. */
    constexpr const char *UnknownErrorText = "The operation failed for an unknown reason.";

    /** A modal message box without parent that shows `text`; returns when the user closes it. */
    void ShowMessage(const QString &text);

    /** Adds a label and a selector of the nodes that `predicate` accepts to `group`: input j of a
     *  group is item 2j (the label) and item 2j + 1 (the selector). The selector keeps the predicate. */
    QvexoDataStorageComboBox *AddInput(QLayout *group, const QString &label, DataStorage *storage,
                                       const NodePredicateBase *predicate);

    /** The node selected in `selector`'s place `input` of `group`; null when none is selected. */
    DataNode::Pointer SelectedNode(QLayout *group, int input);

    /**
     * The input check of the views on the first `count` inputs of `group`, in order: a missing node
     * (a later input is asked for only when the earlier ones have one) or a node without data shows
     * `missingText`, data that are no image ProcessingErrorText; then false is returned. Otherwise
     * `nodes` and `images` hold the selected nodes and their images.
     */
    bool SelectedImages(QLayout *group, int count, std::vector<DataNode::Pointer> &nodes, std::vector<Image::Pointer> &images,
                        const char *missingText = MissingImagesText);

    /** The image of `node` after the same check, or null after its message. */
    Image::Pointer CheckedImage(const DataNode::Pointer &node, const char *missingText);

    /** Adds a node named `name` holding `data` to `storage`, below `parent`. */
    void AddResultNode(DataStorage *storage, BaseData *data, const std::string &name, DataNode *parent);

    /** The text a failed operation reports: ITK's description, else what(). */
    QString ExceptionText(const std::exception_ptr &error);

    /** Runs `operation` and shows the text of an exception leaving it instead of letting it end the
     *  application; true when it returned. */
    template <class Operation>
    bool RunReported(Operation &&operation)
    {
      QString text;
      try
      {
        operation();
        return true;
      }
      catch (...)
      {
        text = ExceptionText(std::current_exception());
      }
      // Shown once the exception is done with: the box runs an event loop of its own.
      ShowMessage(text);
      return false;
    }

    /** A double narrowed to float without undefined behaviour: values beyond float's range become
     *  infinities of their sign, which the feature classes refuse naming the option. */
    float NarrowToFloat(double value);
  } // namespace radiomics
} // namespace vexo

#endif
