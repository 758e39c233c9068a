#ifndef ITKIMPORTVEXOIMAGECONTAINER_HXX
#define ITKIMPORTVEXOIMAGECONTAINER_HXX

#include "itkimportvexoimagecontainer.h"

namespace itk
{
  template <typename TElementIdentifier, typename TElement>
  auto ImportVexoImageContainer<TElementIdentifier, TElement>::New() -> Pointer
  {
    Pointer container = new Self;
    container->UnRegister();
    return container;
  }

  template <typename TElementIdentifier, typename TElement>
  LightObject::Pointer ImportVexoImageContainer<TElementIdentifier, TElement>::CreateAnother() const
  {
    LightObject::Pointer another = Self::New().GetPointer();
    return another;
  }

  template <typename TElementIdentifier, typename TElement>
  TElement *ImportVexoImageContainer<TElementIdentifier, TElement>::AccessorData(vexo::ImageAccessorBase *accessor)
  {
    if (auto *write = dynamic_cast<vexo::ImageWriteAccessor *>(accessor))
      return static_cast<TElement *>(write->GetData());
    if (auto *read = dynamic_cast<vexo::ImageReadAccessor *>(accessor))
      // A read-only view: ITK's container type has no const form, the view's users keep to reading.
      return static_cast<TElement *>(const_cast<void *>(read->GetData()));
    return nullptr;
  }

  template <typename TElementIdentifier, typename TElement>
  void ImportVexoImageContainer<TElementIdentifier, TElement>::AdoptImageAccessor(vexo::ImageAccessorBase *accessor, TElementIdentifier n)
  {
    // SetImportPointer below frees memory the container managed before; the accessor's memory it never frees.
    if (m_ImageAccessor != accessor)
    {
      delete m_ImageAccessor;
      m_ImageAccessor = accessor;
    }
    this->SetImportPointer(AccessorData(accessor), n, false);
  }

  template <typename TElementIdentifier, typename TElement>
  ImportVexoImageContainer<TElementIdentifier, TElement>::~ImportVexoImageContainer()
  {
    // The import pointer is not managed: the base destructor leaves the memory alone.
    delete m_ImageAccessor;
    m_ImageAccessor = nullptr;
  }

  template <typename TElementIdentifier, typename TElement>
  void ImportVexoImageContainer<TElementIdentifier, TElement>::PrintSelf(std::ostream &os, Indent indent) const
  {
    Object::PrintSelf(os, indent);
    os << indent << "ImageAccessor: " << static_cast<const void *>(m_ImageAccessor) << std::endl;
  }
} // namespace itk

#endif
