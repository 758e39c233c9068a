#ifndef VEXOADDITIONALRFDATA_H
#define VEXOADDITIONALRFDATA_H

#include <vigra/array_vector.hxx>

namespace vexo
{
  /** Extra data that a training run hands to the losses of its split functors; the run owns it and
   *  keeps it alive until every tree is grown. */
  class AdditionalRFDataAbstract
  {
  public:
    virtual ~AdditionalRFDataAbstract() = default;
    /** Keeps the class abstract; the data classes do nothing here. */
    virtual void Anchor() = 0;
  };

  /** The positive-unlabelled correction factors: kappa[c] belongs to label value c. */
  class PURFData : public AdditionalRFDataAbstract
  {
  public:
    void Anchor() override {}

    vigra::ArrayVector<double> m_Kappa;
  };
} // namespace vexo

#endif
