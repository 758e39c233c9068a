/*
 * Exercises the node selector on a storage that changes while the selector is in use. One test
 * walks two selectors with different predicates through a table of steps and compares names and
 * selection after each; every step starts from the state the step before it left, so their order
 * matters. The other lists a name far too long for the box and looks at size hints, painted text
 * and tooltips. Small helpers turn nodes into plain names, which makes a failed comparison
 * readable.
 */
#include "qvexodatastoragecombobox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontMetrics>

#include <functional>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexoguitesting.h"
#include "vexolabelsetimage.h"
#include "vexonodepredicatedatatype.h"

namespace
{
  using Names = std::vector<std::string>;

  // Callers pass temporary smart pointers or null. A temporary lets go of its data at the end of
  // the caller's expression, so from then on the node has to keep the data alive.
  vexo::DataNode::Pointer Node(const std::string &name, vexo::BaseData *data)
  {
    auto node = vexo::DataNode::New();
    node->SetName(name);
    node->SetData(data);
    return node;
  }

  // Reads the texts shown by the box, not the nodes behind them, so an item left over after a
  // removal or an outdated name is noticed.
  Names Listed(const QvexoDataStorageComboBox &box)
  {
    Names names;
    for (int i = 0; i < box.count(); ++i)
      names.push_back(box.itemText(i).toStdString());
    return names;
  }

  // A null node becomes "(none)", which lets the step table state an empty selection as text.
  std::string Selected(const QvexoDataStorageComboBox &box)
  {
    const vexo::DataNode::Pointer node = box.GetSelectedNode();
    return node ? node->GetName() : "(none)";
  }

  Names NamesOf(const vexo::DataStorage::SetOfObjects::ConstPointer &set)
  {
    Names names;
    for (const auto &node : *set)
      names.push_back(node->GetName());
    return names;
  }

  /** A CT image, its segmentation (a label-set image, derived from it) and a node without data;
   *  the two selectors of a view are made on it, one per predicate. */
  struct Scene
  {
    vexo::StandaloneDataStorage::Pointer storage = vexo::StandaloneDataStorage::New();
    vexo::DataNode::Pointer ct = Node("CT", vexo::Image::New());
    vexo::DataNode::Pointer segmentation = Node("GTV", vexo::LabelSetImage::New());
    vexo::DataNode::Pointer empty = Node("notes", nullptr);
    // Not in the storage at first; the second step adds it.
    vexo::DataNode::Pointer pet = Node("PET", vexo::Image::New());
    vexo::TNodePredicateDataType<vexo::Image>::Pointer isImage = vexo::TNodePredicateDataType<vexo::Image>::New();
    vexo::TNodePredicateDataType<vexo::LabelSetImage>::Pointer isLabelSet = vexo::TNodePredicateDataType<vexo::LabelSetImage>::New();
    // Pointers, because the selectors may be made only after the storage has its first nodes.
    // Being declared last they are destroyed first, and take their observers off a storage that
    // the scene still holds.
    std::unique_ptr<QvexoDataStorageComboBox> images, masks;

    Scene()
    {
      storage->Add(ct);
      // The second argument names the source node, which GetSources and GetDerivations are asked
      // about later.
      storage->Add(segmentation, ct);
      storage->Add(empty);
      images = std::make_unique<QvexoDataStorageComboBox>(storage, isImage);
      masks = std::make_unique<QvexoDataStorageComboBox>(storage, isLabelSet);
    }
  };

  TEST(QvexoDataStorageComboBox, ListsWhatItsPredicateAcceptsAndKeepsItsSelection)
  {
    Scene scene;
    // The predicates: data present and of the type, subclasses included.
    EXPECT_TRUE(scene.isImage->CheckNode(scene.segmentation));
    EXPECT_TRUE(scene.isLabelSet->CheckNode(scene.segmentation));
    EXPECT_TRUE(scene.isImage->CheckNode(scene.ct));
    EXPECT_FALSE(scene.isLabelSet->CheckNode(scene.ct));
    EXPECT_FALSE(scene.isImage->CheckNode(scene.empty));
    EXPECT_FALSE(scene.isImage->CheckNode(nullptr));
    EXPECT_EQ(NamesOf(scene.storage->GetSubset(scene.isImage)), (Names{"CT", "GTV"}));
    EXPECT_EQ(NamesOf(scene.storage->GetSubset(nullptr)), (Names{"CT", "GTV", "notes"}));
    EXPECT_EQ(NamesOf(scene.storage->GetSources(scene.segmentation)), (Names{"CT"}));
    EXPECT_EQ(NamesOf(scene.storage->GetDerivations(scene.ct)), (Names{"GTV"}));

    // The expected values are those after the step, for both selectors. In the fifth step one
    // removal has two outcomes: the masks selector loses its selected item 0 and goes to -1, while
    // the images selector moves from item 1 to item 0 and stays on PET-CT. The label-set image of
    // the last step shows up in both lists, since the image predicate accepts subclasses.
    const struct Step
    {
      const char *what;
      std::function<void(Scene &)> act;
      Names images, masks;
      std::string selectedImage, selectedMask;
    } steps[] = {
      {"nodes present at creation, the first selected", [](Scene &) {}, {"CT", "GTV"}, {"GTV"}, "CT", "GTV"},
      {"a late image is listed, not selected", [](Scene &s) { s.storage->Add(s.pet); }, {"CT", "GTV", "PET"}, {"GTV"}, "CT", "GTV"},
      {"a name set as the \"name\" property is the node's name",
       [](Scene &s) {
         s.pet->SetProperty("name", vexo::StringProperty::New("PET-CT"));
         // Setting the property on the node does not go through the storage, so its modified event
         // is raised by hand to make the selectors read the names again.
         s.storage->Modified();
       },
       {"CT", "GTV", "PET-CT"},
       {"GTV"},
       "CT",
       "GTV"},
      {"removing a node that is not selected keeps the selection",
       [](Scene &s) {
         s.images->setCurrentIndex(2);
         // PET-CT is item 2 and CT item 0. As 2 > 0, the selector moves its selection to item 1,
         // where PET-CT now stands.
         s.storage->Remove(s.ct);
       },
       {"GTV", "PET-CT"},
       {"GTV"},
       "PET-CT",
       "GTV"},
      {"removing the selected node leaves nothing selected", [](Scene &s) { s.storage->Remove(s.segmentation); }, {"PET-CT"}, {}, "PET-CT", "(none)"},
      {"a node added to an emptied selector is not selected",
       [](Scene &s) { s.storage->Add(Node("GTV2", vexo::LabelSetImage::New())); },
       {"PET-CT", "GTV2"},
       {"GTV2"},
       "PET-CT",
       "(none)"},
    };
    for (const Step &step : steps)
    {
      // Adds the step's description to each failure below, as the same four checks run for all
      // steps.
      SCOPED_TRACE(step.what);
      step.act(scene);
      EXPECT_EQ(Listed(*scene.images), step.images);
      EXPECT_EQ(Listed(*scene.masks), step.masks);
      EXPECT_EQ(Selected(*scene.images), step.selectedImage);
      EXPECT_EQ(Selected(*scene.masks), step.selectedMask);
    }
    EXPECT_EQ(scene.pet->GetName(), "PET-CT");
    EXPECT_EQ(scene.storage->GetNamedNode("PET-CT"), scene.pet.GetPointer());
    EXPECT_EQ(scene.storage->GetNamedNode("CT"), nullptr) << "removed";
    EXPECT_TRUE(NamesOf(scene.storage->GetSources(scene.pet)).empty());

    // A selector that selects new nodes follows every addition.
    QvexoDataStorageComboBox following(scene.storage, scene.isImage, nullptr, true);
    // The box starts on item 0, PET-CT. MR is appended behind GTV2 as item 2 and selected as the
    // last item.
    scene.storage->Add(Node("MR", vexo::Image::New()));
    EXPECT_EQ(Selected(following), "MR");
  }

  TEST(QvexoDataStorageComboBox, ALongNameIsShortenedInTheMiddleInsteadOfWideningTheBox)
  {
    Scene scene;
    // Both sizes are taken while only short names are listed, as the measure for the boxes below.
    const QSize hint = scene.images->sizeHint();
    const QSize minimum = scene.images->minimumSizeHint();
    // 70 characters: wider than the 16 the box leaves room for.
    const QString name = QStringLiteral("KmeansTest_T1UCharRaw resampled to 1 mm, bias field corrected, masked.");
    ASSERT_EQ(name.size(), 70);
    scene.storage->Add(Node(name.toStdString(), vexo::Image::New()));
    EXPECT_EQ(scene.images->sizeHint(), hint) << "a name listed later";
    EXPECT_EQ(scene.images->minimumSizeHint(), minimum);
    // The first box met the long name through the storage's event, this one meets it in its
    // constructor; the two paths must give the same size.
    QvexoDataStorageComboBox box(scene.storage, scene.isImage);
    EXPECT_EQ(box.sizeHint(), hint) << "a name listed at construction";
    EXPECT_EQ(box.minimumSizeHint(), minimum);

    // Selected in a box of 200 pixels: its start and end around one ellipsis, within the box.
    box.resize(200, hint.height());
    // Items are CT, GTV and the long name, so index 2 is the long one.
    box.setCurrentIndex(2);
    std::vector<vexotest::PaintedText> painted = vexotest::PaintedTexts(&box);
    // Must stop the test on failure, since the first element is read next.
    ASSERT_EQ(painted.size(), 1u);
    const QString shown = painted[0].text;
    const int ellipsis = shown.indexOf(QChar(0x2026));
    // Fails both for -1, no ellipsis at all, and for 0, no start of the name in front of it. The
    // checks below cut the text at this position.
    ASSERT_GT(ellipsis, 0) << shown.toStdString();
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    EXPECT_TRUE(name.startsWith(shown.left(ellipsis)));
    EXPECT_TRUE(name.endsWith(shown.mid(ellipsis + 1)));
    // The characters behind the ellipsis: a text such as "Kme…ked." has 8 characters with the
    // ellipsis at 3, which leaves 8 - 1 - 3 = 4.
    EXPECT_GT(shown.size() - 1 - ellipsis, 0) << "the end of the name shows too";
    EXPECT_LT(QFontMetrics(box.font()).horizontalAdvance(shown), 200);
    EXPECT_EQ(box.toolTip(), name);
    EXPECT_EQ(box.itemData(2, Qt::ToolTipRole).toString(), name);
    EXPECT_EQ(box.view()->textElideMode(), Qt::ElideMiddle) << "the list shortens the names alike";

    // A name that fits is shown whole; a renamed node's tooltip follows.
    box.setCurrentIndex(0);
    painted = vexotest::PaintedTexts(&box);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].text, QStringLiteral("CT"));
    scene.ct->SetName("CT, 2 mm");
    // The selected index stays 0, so no index change refreshes the tooltip; the handler of the
    // modified event has to set it.
    scene.storage->Modified();
    EXPECT_EQ(box.toolTip(), QStringLiteral("CT, 2 mm"));
    EXPECT_EQ(box.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("CT, 2 mm"));
  }
} // namespace
