/*
 * Builds the list of feature calculators behind a common base pointer, so that callers can loop
 * over them without knowing the concrete types. Each call creates new objects, so settings made on
 * one list do not reach another. A new class needs its include and an entry at the right place,
 * since position ties an object to its panel and its part of the table.
 */
#ifndef RADIOMICSFEATURECLASSES_H
#define RADIOMICSFEATURECLASSES_H

// The feature classes of the radiomics statistic view, in the order of its panels, of the
// computation and of its table.

#include <vector>

#include "vexogifcooccurencematrix2.h"
#include "vexogifcurvaturestatistic.h"
#include "vexogiffirstorderhistogramstatistics.h"
#include "vexogiffirstordernumericstatistics.h"
#include "vexogiffirstorderstatistics.h"
#include "vexogifgreyleveldistancezone.h"
#include "vexogifgreylevelrunlength.h"
#include "vexogifgreylevelsizezone.h"
#include "vexogifimagedescriptionfeatures.h"
#include "vexogifintensityvolumehistogramfeatures.h"
#include "vexogiflocalintensity.h"
#include "vexogifneighbourhoodgreytonedifferencefeatures.h"
#include "vexogifneighbouringgreyleveldependencefeatures.h"
#include "vexogifvolumetricdensitystatistics.h"
#include "vexogifvolumetricstatistics.h"

namespace vexo
{
  namespace radiomics
  {
    /** One fresh object of each class. */
    inline std::vector<AbstractGlobalImageFeature::Pointer> FeatureClasses()
    {
      // GetPointer gives the raw pointer from which the base class's smart pointer is made. The
      // temporaries from New live until the end of the return statement, by which time the vector
      // holds its own references.
      return {GIFVolumetricStatistics::New().GetPointer(),
              GIFVolumetricDensityStatistics::New().GetPointer(),
              GIFCurvatureStatistic::New().GetPointer(),
              GIFFirstOrderStatistics::New().GetPointer(),
              GIFFirstOrderNumericStatistics::New().GetPointer(),
              GIFFirstOrderHistogramStatistics::New().GetPointer(),
              GIFIntensityVolumeHistogramFeatures::New().GetPointer(),
              GIFLocalIntensity::New().GetPointer(),
              GIFCooccurenceMatrix2::New().GetPointer(),
              GIFNeighbouringGreyLevelDependenceFeature::New().GetPointer(),
              GIFGreyLevelRunLength::New().GetPointer(),
              GIFGreyLevelSizeZone::New().GetPointer(),
              GIFGreyLevelDistanceZone::New().GetPointer(),
              GIFImageDescriptionFeatures::New().GetPointer(),
              GIFNeighbourhoodGreyToneDifferenceFeatures::New().GetPointer()};
    }
  } // namespace radiomics
} // namespace vexo

#endif
