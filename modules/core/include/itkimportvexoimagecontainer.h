#ifndef ITKIMPORTVEXOIMAGECONTAINER_H
#define ITKIMPORTVEXOIMAGECONTAINER_H

#include <itkImportImageContainer.h>

#include "vexoimageaccessor.h"

namespace itk
{
  /** Pixel container of an ITK image that views a toolkit image's voxels. It owns the toolkit
   *  accessor, which keeps the image's memory alive and counted as accessed for exactly as long as
   *  the container lives; the container itself never frees that memory. */
  template <typename TElementIdentifier, typename TElement>
  class ImportVexoImageContainer : public ImportImageContainer<TElementIdentifier, TElement>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(ImportVexoImageContainer);

    using Self = ImportVexoImageContainer;
    using Superclass = ImportImageContainer<TElementIdentifier, TElement>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;
    using ElementIdentifier = TElementIdentifier;
    using Element = TElement;

    /** Made directly, without the object factory. */
    static Pointer New();
    LightObject::Pointer CreateAnother() const override;
    const char *GetNameOfClass() const override { return "ImportVexoImageContainer"; }

    /** Takes ownership of `accessor` and imports its memory of `n` elements without managing it. */
    void AdoptImageAccessor(vexo::ImageAccessorBase *accessor, TElementIdentifier n);

    const vexo::ImageAccessorBase *GetImageAccessor() const { return m_ImageAccessor; }

  protected:
    ImportVexoImageContainer() = default;
    ~ImportVexoImageContainer() override;
    void PrintSelf(std::ostream &os, Indent indent) const override;

  private:
    /** The memory the accessor points into; an empty const accessor yields a null pointer. */
    static TElement *AccessorData(vexo::ImageAccessorBase *accessor);

    vexo::ImageAccessorBase *m_ImageAccessor = nullptr;
  };
} // namespace itk

#include "itkimportvexoimagecontainer.hxx"

#endif
