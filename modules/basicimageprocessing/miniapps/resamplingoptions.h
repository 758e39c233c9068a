#ifndef RESAMPLINGOPTIONS_H
#define RESAMPLINGOPTIONS_H

// The options and value tables that the image and the mask resampling tools share.

#include "vexogeometry.h"
#include "vexoimagemappinghelper.h"
#include "vexoprogramframe.h"
#include "vexotransformationoperation.h"

namespace resampling
{
  constexpr const char *InterpolatorText = "0: Linear, 1: BSpline 3, 2: Nearest Neighbour, 3: WSinc Hamming, 4: WSinc Welch";
  constexpr const char *MappingText = "0: Origin aligned, 1: Center aligned, 2: Same size";

  /** Input, output, the three spacings and the two tables, after the help switch. */
  inline void AddOptions(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    parser.addArgument("image", "i", P::File, "Input image:", "Input Image", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("spacing-x", "x", P::Float, "Spacing in x direction", "Spacing in x direction", us::Any(), false);
    parser.addArgument("spacing-y", "y", P::Float, "Spacing in y direction", "Spacing in y direction", us::Any(), false);
    parser.addArgument("spacing-z", "z", P::Float, "Spacing in z direction", "Spacing in z direction", us::Any(), false);
    parser.addArgument("mapping-type", "mapping", P::Int, MappingText, MappingText, us::Any(), true);
    parser.addArgument("interpolator-type", "interpolator", P::Int, InterpolatorText, InterpolatorText, us::Any(), true);
  }

  /** The three floats, widened. 0, negative values and NaN keep the axis's spacing in the library. */
  inline vexo::Vector3D ReadSpacing(const ParameterMap &parsed)
  {
    vexo::Vector3D spacing;
    spacing[0] = vexo::ReadValue<float>(parsed, "spacing-x");
    spacing[1] = vexo::ReadValue<float>(parsed, "spacing-y");
    spacing[2] = vexo::ReadValue<float>(parsed, "spacing-z");
    return spacing;
  }

  /** The option's numbering; absent and unknown values give the linear interpolator. */
  inline vexo::ImageMappingInterpolator::Type ReadInterpolator(const ParameterMap &parsed)
  {
    return vexo::InterpolatorByNumber(vexo::ReadOptionalValue<int>(parsed, "interpolator-type").value_or(0));
  }

  /** Absent and unknown values keep the origin. */
  inline vexo::GridInterpolationPositionType ReadGridPosition(const ParameterMap &parsed)
  {
    return vexo::GridPositionByNumber(vexo::ReadOptionalValue<int>(parsed, "mapping-type").value_or(0));
  }
} // namespace resampling

#endif
