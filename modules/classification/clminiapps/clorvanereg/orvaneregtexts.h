#ifndef ORVANEREGTEXTS_H
#define ORVANEREGTEXTS_H

// The texts and choices of VexoCLOrvaneReg, shared by the program and its tests.

#include "vexoimagemappinghelper.h"

namespace vexo
{
  namespace orvanereg
  {
    constexpr const char *ProgramTitle = "Dicom Loader";
    constexpr const char *ProgramCategory = "Preprocessing Tools";

    constexpr const char *AlgorithmListHeader = " --- Algorithm List --- ";
    constexpr const char *AlgorithmLinePrefix = "Algorithm ID ";
    constexpr const char *InterpolationListHeader = " --- Interpolation List --- ";
    constexpr const char *InterpolationLines[] = {"Interpolation ID 0: Linear Interpolation ",
                                                  "Interpolation ID 1: Nearest Neighbour",
                                                  "Interpolation ID 2: BSpline 3D"};

    constexpr const char *NoAlgorithmText = "No valid algorithm is selected. Cannot load algorithm. ABORTING.";
    constexpr const char *NoAlgorithmInLibraryText = "Error. Cannot load selected algorithm.";
    constexpr const char *ProgressText = "Well....";

    /** Exit codes of a choice that names no algorithm, and of a library that gives none. */
    constexpr int NoAlgorithmExitCode = -1;
    constexpr int NoAlgorithmInLibraryExitCode = -2;

    /** The interpolator of an entry of the printed list; any other number gives linear. */
    inline ImageMappingInterpolator::Type InterpolatorOfChoice(int choice)
    {
      switch (choice)
      {
        case 1:
          return ImageMappingInterpolator::NearestNeighbour;
        case 2:
          return ImageMappingInterpolator::BSpline3;
        default:
          return ImageMappingInterpolator::Linear;
      }
    }
  } // namespace orvanereg
} // namespace vexo

#endif
