/*
 * Applies voxel-wise arithmetic to images picked in the view's own selectors and stores each
 * result as a new data node. CreateQtPartControl has to run first: it builds the controls, adds
 * the two image selectors and connects the buttons to their slots. A slot only picks an operation
 * and a name suffix and hands them to the Run method that matches the operation's signature. That
 * method fetches the checked input, reads the options from the controls, calls the operation and
 * passes the result to AddImageToNode.
 */
#include "qvexoradiomicsarithmetric.h"

#include <QLabel>

#include "qvexoradiomicsviewcommon.h"
#include "ui_QvexoRadiomicsArithmetricViewControls.h"
#include "vexoarithmeticoperation.h"
#include "vexonodepredicatedatatype.h"

using vexo::ArithmeticOperation;

QvexoRadiomicsArithmetric::QvexoRadiomicsArithmetric() = default;

// Defined here because deleting needs the complete Ui type, which the header only
// forward-declares. The struct holds just pointers; the widgets themselves belong to the parent
// given to setupUi. If the controls were never created, the pointer is null and the delete does
// nothing.
QvexoRadiomicsArithmetric::~QvexoRadiomicsArithmetric() { delete m_Controls; }

void QvexoRadiomicsArithmetric::SetFocus() {}

void QvexoRadiomicsArithmetric::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &) {}

void QvexoRadiomicsArithmetric::CreateQtPartControl(QWidget *parent)
{
  // A second call must not build the form again: it would add further selectors and connect the
  // buttons twice, so that one click ran its operation twice.
  if (m_Controls != nullptr)
    return;
  m_Controls = new Ui::QvexoRadiomicsArithmetricViewControls;
  m_Controls->setupUi(parent);
  vexo::DataStorage *storage = this->GetDataStorage();
  // This selector becomes input 0 of the group, the index that GetFirstImage and AddImageToNode
  // ask for. An input added to the group before it would shift that index.
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Image: "), storage,
                            vexo::TNodePredicateDataType<vexo::Image>::New());
  // The second selector shows on the two-image page only.
  vexo::radiomics::AddInput(m_Controls->secondImageWidget->layout(), QStringLiteral("Second Image: "), storage,
                            vexo::TNodePredicateDataType<vexo::Image>::New());
  // Comes after setupUi, which fills in the button pointers that the connections use.
  this->CreateConnections();
}

void QvexoRadiomicsArithmetric::CreateConnections()
{
  // The table below dereferences the controls, so a call before they exist connects nothing.
  if (m_Controls == nullptr)
    return;
  const Ui::QvexoRadiomicsArithmetricViewControls &c = *m_Controls;
  using View = QvexoRadiomicsArithmetric;
  // Pairs each button with its slot; a new operation needs a row here besides its slot. The slots
  // take no argument, so the checked flag that the clicked signal carries is dropped.
  const std::pair<QAbstractButton *, void (View::*)()> buttons[] = {
    {c.buttonSin, &View::SinButton},         {c.buttonASin, &View::ASinButton},       {c.buttonCos, &View::CosButton},
    {c.buttonACos, &View::ACosButton},       {c.buttonTan, &View::TanButton},         {c.buttonATan, &View::ATanButton},
    {c.buttonSquare, &View::SquareButton},   {c.buttonSqrt, &View::SqrtButton},       {c.buttonAbs, &View::AbsButton},
    {c.buttonExp, &View::ExpButton},         {c.buttonExpNeg, &View::ExpNegButton},   {c.buttonLog10, &View::Log10Button},
    {c.buttonAddLeft, &View::AddLeftButton}, {c.buttonSubLeft, &View::SubLeftButton}, {c.buttonSubRight, &View::SubRightButton},
    {c.buttonMulLeft, &View::MulLeftButton}, {c.buttonDivLeft, &View::DivLeftButton}, {c.buttonDivRight, &View::DivRightButton},
    {c.buttonAdd, &View::AddButton},         {c.buttonSub, &View::SubButton},         {c.buttonMul, &View::MulButton},
    {c.buttonDiv, &View::DivButton},
  };
  for (const auto &button : buttons)
    connect(button.first, &QAbstractButton::clicked, this, button.second);
}

vexo::Image::Pointer QvexoRadiomicsArithmetric::GetFirstImage()
{
  return vexo::radiomics::CheckedImage(vexo::radiomics::SelectedNode(m_Controls->m_InputImageGroup, 0), vexo::radiomics::MissingImagesText);
}

vexo::Image::Pointer QvexoRadiomicsArithmetric::GetSecondImage()
{
  // The page's layout holds the label (item 0) and the selector (item 1): input 0 of that layout.
  return vexo::radiomics::CheckedImage(vexo::radiomics::SelectedNode(m_Controls->secondImageWidget->layout(), 0),
                                       vexo::radiomics::MissingSecondImageText);
}

// Looks the first node up again, since GetFirstImage hands back only the image. The node gives the
// result both its name and its parent.
void QvexoRadiomicsArithmetric::AddImageToNode(vexo::Image::Pointer image, std::string suffix)
{
  const vexo::DataNode::Pointer node = vexo::radiomics::SelectedNode(m_Controls->m_InputImageGroup, 0);
  // An image node "CT" with the suffix "::Sin" gives "CT::Sin"; without a node the name is the
  // suffix alone.
  const std::string name = node.IsNotNull() ? node->GetName() : std::string();
  vexo::radiomics::AddResultNode(this->GetDataStorage(), image, name + suffix, node);
}

// The lambda captures the parameters by reference, which holds because RunReported calls it before
// returning. It could not be kept for a later or queued run as it stands.
void QvexoRadiomicsArithmetric::RunSingle(SingleOperation operation, const char *suffix)
{
  vexo::radiomics::RunReported([&] {
    // Not const, because the operation types take the image pointer by non-const reference.
    vexo::Image::Pointer image = this->GetFirstImage();
    const bool asDouble = m_Controls->m_ResultAsDouble->isChecked();
    // Null means that the input check has already shown its message, so the run ends here without
    // a result node.
    if (image.IsNull())
      return;
    this->AddImageToNode(operation(image, asDouble), suffix);
  });
}

// Works like RunSingle, with the number from the value box as the operation's second operand.
void QvexoRadiomicsArithmetric::RunValue(ValueOperation operation, const char *suffix)
{
  vexo::radiomics::RunReported([&] {
    vexo::Image::Pointer image = this->GetFirstImage();
    const bool asDouble = m_Controls->m_ResultAsDouble->isChecked();
    const double value = m_Controls->m_DoubleValue->value();
    if (image.IsNull())
      return;
    this->AddImageToNode(operation(image, value, asDouble), suffix);
  });
}

// Mirrors RunValue with the operands swapped: the number goes first and the image second. The
// separate function type keeps the two orders from being mixed up, as an operation of the wrong
// order does not compile.
void QvexoRadiomicsArithmetric::RunValueFirst(ValueFirstOperation operation, const char *suffix)
{
  vexo::radiomics::RunReported([&] {
    vexo::Image::Pointer image = this->GetFirstImage();
    const bool asDouble = m_Controls->m_ResultAsDouble->isChecked();
    const double value = m_Controls->m_DoubleValue->value();
    if (image.IsNull())
      return;
    this->AddImageToNode(operation(value, image, asDouble), suffix);
  });
}

void QvexoRadiomicsArithmetric::RunTwoImages(TwoImageOperation operation, const char *suffix)
{
  vexo::radiomics::RunReported([&] {
    // Both are fetched, so that with neither selected both messages show, the first image's first.
    vexo::Image::Pointer first = this->GetFirstImage();
    vexo::Image::Pointer second = this->GetSecondImage();
    const bool asDouble = m_Controls->m_ResultAsDouble->isChecked();
    // One missing image is enough to stop, since the operation needs both.
    if (first.IsNull() || second.IsNull())
      return;
    // Only the first image names and parents the result: "CT" added to "PET" is stored as
    // "CT::Add" below "CT".
    this->AddImageToNode(operation(first, second, asDouble), suffix);
  });
}

// The slots without a second operand pass the operation's address directly; its signature has to
// match SingleOperation exactly.
void QvexoRadiomicsArithmetric::SinButton() { this->RunSingle(&ArithmeticOperation::Sin, "::Sin"); }
void QvexoRadiomicsArithmetric::ASinButton() { this->RunSingle(&ArithmeticOperation::Asin, "::ASin"); }
void QvexoRadiomicsArithmetric::CosButton() { this->RunSingle(&ArithmeticOperation::Cos, "::Cos"); }
void QvexoRadiomicsArithmetric::ACosButton() { this->RunSingle(&ArithmeticOperation::Acos, "::ACos"); }
void QvexoRadiomicsArithmetric::TanButton() { this->RunSingle(&ArithmeticOperation::Tan, "::Tan"); }
void QvexoRadiomicsArithmetric::ATanButton() { this->RunSingle(&ArithmeticOperation::Atan, "::ATan"); }
void QvexoRadiomicsArithmetric::SquareButton() { this->RunSingle(&ArithmeticOperation::Square, "::Square"); }
void QvexoRadiomicsArithmetric::SqrtButton() { this->RunSingle(&ArithmeticOperation::Sqrt, "::Sqrt"); }
void QvexoRadiomicsArithmetric::AbsButton() { this->RunSingle(&ArithmeticOperation::Abs, "::Abs"); }
void QvexoRadiomicsArithmetric::ExpButton() { this->RunSingle(&ArithmeticOperation::Exp, "::Exp"); }
void QvexoRadiomicsArithmetric::ExpNegButton() { this->RunSingle(&ArithmeticOperation::ExpNeg, "::ExpNeg"); }
void QvexoRadiomicsArithmetric::Log10Button() { this->RunSingle(&ArithmeticOperation::Log10, "::Log10"); }

void QvexoRadiomicsArithmetric::AddLeftButton()
{
  // The cast picks the overload that takes an image and a number, as opposed to the one for two
  // images used by AddButton.
  this->RunValue(static_cast<ValueOperation>(&ArithmeticOperation::Add), "::Add");
}
void QvexoRadiomicsArithmetric::SubLeftButton()
{
  this->RunValue(static_cast<ValueOperation>(&ArithmeticOperation::Subtract), "::Sub");
}
void QvexoRadiomicsArithmetric::SubRightButton()
{
  // With 10 in the value box this calls Subtract(10, image, ...), whereas SubLeftButton calls
  // Subtract(image, 10, ...). Only subtraction and division have such a value-first slot; for a
  // sum or a product the order would not change the result.
  this->RunValueFirst(static_cast<ValueFirstOperation>(&ArithmeticOperation::Subtract), "::Sub");
}
void QvexoRadiomicsArithmetric::MulLeftButton()
{
  this->RunValue(static_cast<ValueOperation>(&ArithmeticOperation::Multiply), "::Mul");
}
void QvexoRadiomicsArithmetric::DivLeftButton()
{
  this->RunValue(static_cast<ValueOperation>(&ArithmeticOperation::Divide), "::Div");
}
void QvexoRadiomicsArithmetric::DivRightButton()
{
  this->RunValueFirst(static_cast<ValueFirstOperation>(&ArithmeticOperation::Divide), "::Div");
}

void QvexoRadiomicsArithmetric::AddButton()
{
  // From here on the operands are the two selected images, and the value box is not read.
  this->RunTwoImages(static_cast<TwoImageOperation>(&ArithmeticOperation::Add), "::Add");
}
void QvexoRadiomicsArithmetric::SubButton()
{
  this->RunTwoImages(static_cast<TwoImageOperation>(&ArithmeticOperation::Subtract), "::Sub");
}
void QvexoRadiomicsArithmetric::MulButton()
{
  this->RunTwoImages(static_cast<TwoImageOperation>(&ArithmeticOperation::Multiply), "::Mul");
}
void QvexoRadiomicsArithmetric::DivButton()
{
  this->RunTwoImages(static_cast<TwoImageOperation>(&ArithmeticOperation::Divide), "::Div");
}

// The meta-object code in this file, not in a translation unit of its own.
#include "moc_qvexoradiomicsarithmetric.cpp"
