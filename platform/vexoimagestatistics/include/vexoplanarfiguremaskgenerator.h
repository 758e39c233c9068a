#ifndef VEXOPLANARFIGUREMASKGENERATOR_H
#define VEXOPLANARFIGUREMASKGENERATOR_H

#include "vexomaskgenerator.h"
#include "vexoplanarfigure.h"

namespace vexo
{
  /** The mask of a planar figure's polygon on the slice of the input image that the figure lies in.
   *
   *  The slice runs across the image's index axis most parallel to the figure's plane normal (the
   *  figure's axis; the lower axis on a tie); its index is the plane origin's continuous index along
   *  that axis, rounded (halves up). The polygon's corners are taken to continuous indices and
   *  projected onto the slice along the axis. The mask is a 2-D unsigned char image over the whole
   *  slice, with the input image's index origin: its first index runs along the first, its second
   *  along the second of the in-plane axes (1, 2), (0, 2) or (0, 1) of axis 0, 1 or 2. A voxel is 1
   *  when its centre lies inside the polygon by the even-odd rule (a centre on an edge counts by a
   *  fixed half-open rule), else 0. The mask's geometry places it on the slice in world space.
   *
   *  GetMask throws vexo::Exception without an input image or a figure, for a polygon of fewer than
   *  three corners, a slice outside the image, a 2-D image whose figure is not normal to its third
   *  axis, and corners too far away to be given an index. */
  class PlanarFigureMaskGenerator : public MaskGenerator
  {
  public:
    using Self = PlanarFigureMaskGenerator;
    using Superclass = MaskGenerator;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(PlanarFigureMaskGenerator, MaskGenerator);

    void SetPlanarFigure(const PlanarFigure *figure);
    const PlanarFigure *GetPlanarFigure() const { return m_PlanarFigure; }

    Image::Pointer GetMask() override;
    /** The axis and slice found by the last GetMask. */
    unsigned int GetPlanarFigureAxis() const { return m_Axis; }
    unsigned int GetPlanarFigureSlice() const { return m_Slice; }

  protected:
    PlanarFigureMaskGenerator() = default;
    ~PlanarFigureMaskGenerator() override = default;

  private:
    PlanarFigure::ConstPointer m_PlanarFigure;
    unsigned int m_Axis = 0;
    unsigned int m_Slice = 0;
  };
} // namespace vexo

#endif
