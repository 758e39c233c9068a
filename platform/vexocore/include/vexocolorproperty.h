#ifndef VEXOCOLORPROPERTY_H
#define VEXOCOLORPROPERTY_H

#include <itkRGBPixel.h>

#include "vexogenericproperty.h"

namespace vexo
{
  /** A colour: red, green and blue in 0..1. */
  using Color = itk::RGBPixel<float>;

  /** A property holding a colour, for example the colour a binary image is drawn in. */
  class VEXOCORE_EXPORT ColorProperty : public BaseProperty
  {
  public:
    using Self = ColorProperty;
    using Superclass = BaseProperty;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(ColorProperty, BaseProperty);
    static const char *GetStaticNameOfClass() { return "ColorProperty"; }

    /** Black. */
    static Pointer New();
    static Pointer New(float red, float green, float blue);
    static Pointer New(const Color &color);

    const Color &GetColor() const { return m_Color; }
    const Color &GetValue() const { return m_Color; }
    /** Stores the colour and marks the property modified when it differs from the stored one. */
    void SetColor(const Color &color);
    void SetColor(float red, float green, float blue);
    void SetValue(const Color &color) { this->SetColor(color); }

    /** The three components separated by blanks, "1 0 0", in the classic locale. */
    std::string GetValueAsString() const override;
    BaseProperty::Pointer CloneProperty() const override;
    std::vector<std::string> GetClassHierarchy() const override;

  protected:
    ColorProperty();
    ColorProperty(const ColorProperty &other);
    ~ColorProperty() override;

  private:
    itk::LightObject::Pointer InternalClone() const override;
    bool IsEqual(const BaseProperty &other) const override;
    bool Assign(const BaseProperty &other) override;

    Color m_Color;
  };
} // namespace vexo

#endif
