#ifndef ORVTRANSFORMNULLSETTINGS_H
#define ORVTRANSFORMNULLSETTINGS_H

#include "orvtransformgenerationfunctor.h"

#include "itknullvectorawarelinearinterpolateimagefunction.h"

namespace orv
{
  namespace core
  {
    namespace functors
    {
      /** Gives a generated field transform the functor's null settings: a null-vector-aware
       *  interpolator (also with the usage off), the null-point usage and the null point. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      void applyNullSettings(const TransformGenerationFunctor<VInputDimensions, VOutputDimensions> &functor,
                             typename TransformGenerationFunctor<VInputDimensions, VOutputDimensions>::TransformType &transform)
      {
        using FieldType = typename TransformGenerationFunctor<VInputDimensions, VOutputDimensions>::TransformType::DisplacementFieldType;
        auto interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<FieldType, double>::New();
        const bool usage = functor.GetNullPointUsage();
        const auto nullPoint = functor.GetNullPoint();
        interpolator->UseNullVector = usage;
        for (unsigned int i = 0; i < VOutputDimensions; ++i)
          interpolator->NullVector[i] = nullPoint[i];
        transform.SetInterpolator(interpolator);
        transform.SetUseNullPoint(usage);
        transform.SetNullPoint(nullPoint);
      }
    } // namespace functors
  } // namespace core
} // namespace orv

#endif
