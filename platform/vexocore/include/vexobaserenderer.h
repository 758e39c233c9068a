#ifndef VEXOBASERENDERER_H
#define VEXOBASERENDERER_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <memory>
#include <string>

#include "VexoCoreExport.h"
#include "vexocoreimage.h"
#include "vexodatastorage.h"
#include "vexoeventmacro.h"
#include "vexoslicenavigationcontroller.h"

namespace vexo
{
  class SliceCompositor;

  /** The renderer of one view: draws the nodes of its data storage at the slice its navigation
   *  controller shows, in software (see SliceCompositor), at the view's size or a multiple of it. */
  class VEXOCORE_EXPORT BaseRenderer : public itk::Object
  {
  public:
    using Self = BaseRenderer;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(BaseRenderer, itk::Object);

    /** Raised when a renderer resets its view. */
    vexoCoreEventMacro(RendererResetEvent, itk::AnyEvent);

    std::string GetName() const { return m_Name; }
    void SetName(const std::string &name) { m_Name = name; }

    /** The storage whose nodes are drawn (shared), or null: a black picture. */
    void SetDataStorage(DataStorage *storage);
    DataStorage *GetDataStorage() const { return m_DataStorage; }

    SliceNavigationController *GetSliceNavigationController() const { return m_SliceNavigationController; }

    /** The view's size in pixels. */
    void Resize(unsigned int width, unsigned int height);
    unsigned int GetSizeX() const { return m_Width; }
    unsigned int GetSizeY() const { return m_Height; }

    /** Draws the current slice at `magnification` times the view's size into `rgb` (three bytes a
     *  pixel, row after row, row 0 at the top). Throws as SliceCompositor::Compose does. */
    void Render(unsigned int magnification, unsigned char *rgb);
    /** The current slice drawn at `magnification` times the view's size, as a 2-D image of RGB
     *  pixels of unsigned char whose first row is the picture's top row. Throws vexo::Exception
     *  for a magnification of 0, a view without pixels or a picture too large to hold. */
    Image::Pointer Capture(unsigned int magnification = 1);

  protected:
    BaseRenderer();
    ~BaseRenderer() override;

  private:
    std::string m_Name;
    DataStorage::Pointer m_DataStorage;
    SliceNavigationController::Pointer m_SliceNavigationController = SliceNavigationController::New();
    std::unique_ptr<SliceCompositor> m_Compositor;
    unsigned int m_Width = 0;
    unsigned int m_Height = 0;
  };
} // namespace vexo

#endif
