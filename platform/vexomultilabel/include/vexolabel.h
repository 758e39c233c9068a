#ifndef VEXOLABEL_H
#define VEXOLABEL_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <map>
#include <string>
#include <vector>

#include "vexocolorproperty.h"

namespace vexo
{
  /** One label of a segmentation: the voxel value it stands for, its name and its colour. */
  class Label : public itk::Object
  {
  public:
    using Self = Label;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using PixelType = unsigned short;
    itkNewMacro(Self);
    itkTypeMacro(Label, itk::Object);

    PixelType GetValue() const { return m_Value; }
    void SetValue(PixelType value);
    const std::string &GetName() const { return m_Name; }
    void SetName(const std::string &name);
    const Color &GetColor() const { return m_Color; }
    void SetColor(const Color &color);

  protected:
    Label();
    ~Label() override = default;
    /** Clone(): a new label with the same value, name and colour. */
    itk::LightObject::Pointer InternalClone() const override;

  private:
    PixelType m_Value = 0;
    std::string m_Name;
    Color m_Color;
  };

  /** The labels of one layer of a segmentation, one per value, in ascending order of value. */
  class LabelSet : public itk::Object
  {
  public:
    using Self = LabelSet;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(LabelSet, itk::Object);

    /** Adds a copy of `label`; when its value is present already, that label takes the new name and
     *  colour instead. A null label is ignored. */
    void AddLabel(const Label *label);
    /** The label of `value`, or null. */
    Label *GetLabel(Label::PixelType value) const;
    bool ExistLabel(Label::PixelType value) const { return this->GetLabel(value) != nullptr; }
    unsigned int GetNumberOfLabels() const { return static_cast<unsigned int>(m_Labels.size()); }
    /** The labels in ascending order of value. */
    std::vector<Label::Pointer> GetLabels() const;

  protected:
    LabelSet() = default;
    ~LabelSet() override = default;

  private:
    std::map<Label::PixelType, Label::Pointer> m_Labels;
  };
} // namespace vexo

#endif
