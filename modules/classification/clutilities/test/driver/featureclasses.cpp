// The feature classes the driver knows. Add each new feature class here.

#include "featuretestdriver.h"
#include "vexogiffirstorderstatistics.h"
#include "vexogiffirstordernumericstatistics.h"
#include "vexogifcooccurencematrix.h"
#include "vexogifcooccurencematrix2.h"
#include "vexogifgreylevelrunlength.h"
#include "vexogifimagedescriptionfeatures.h"
#include "vexogiffirstorderhistogramstatistics.h"
#include "vexogifneighbourhoodgreyleveldifference.h"
#include "vexogifintensityvolumehistogramfeatures.h"
#include "vexogiflocalintensity.h"
#include "vexogifneighbourhoodgreytonedifferencefeatures.h"
#include "vexogifneighbouringgreyleveldependencefeatures.h"
#include "vexogifgreylevelsizezone.h"
#include "vexogifgreyleveldistancezone.h"
#include "vexogifvolumetricstatistics.h"
#include "vexogifcurvaturestatistic.h"
#include "vexogifvolumetricdensitystatistics.h"

namespace featuretestdriver
{
  // Builds a new list with new feature objects on each call, so settings made on the objects of
  // one list do not reach those of another. The order of the push_back calls is the order in which
  // the driver receives the classes, and it matters where two of them share a switch.
  FeatureClassList FeatureClasses()
  {
    FeatureClassList classes;
    // New() returns a temporary smart pointer that is gone at the end of the statement, so the
    // list element has to hold its own reference to keep the object alive. The same holds for the
    // entries below.
    classes.push_back(vexo::GIFFirstOrderStatistics::New().GetPointer());
    classes.push_back(vexo::GIFFirstOrderNumericStatistics::New().GetPointer());
    // Both co-occurrence classes can be listed together because the driver tests select them by
    // separate switches, "--deprecated-cooccurence" and "--cooccurence2".
    classes.push_back(vexo::GIFCooccurenceMatrix::New().GetPointer());
    classes.push_back(vexo::GIFCooccurenceMatrix2::New().GetPointer());
    classes.push_back(vexo::GIFGreyLevelRunLength::New().GetPointer());
    classes.push_back(vexo::GIFImageDescriptionFeatures::New().GetPointer());
    classes.push_back(vexo::GIFFirstOrderHistogramStatistics::New().GetPointer());
    // Registers first: it owns the short switch "-ngld" that the difference class shares.
    classes.push_back(vexo::GIFNeighbouringGreyLevelDependenceFeature::New().GetPointer());
    classes.push_back(vexo::GIFNeighbourhoodGreyLevelDifference::New().GetPointer());
    classes.push_back(vexo::GIFLocalIntensity::New().GetPointer());
    classes.push_back(vexo::GIFIntensityVolumeHistogramFeatures::New().GetPointer());
    classes.push_back(vexo::GIFNeighbourhoodGreyToneDifferenceFeatures::New().GetPointer());
    classes.push_back(vexo::GIFGreyLevelSizeZone::New().GetPointer());
    classes.push_back(vexo::GIFGreyLevelDistanceZone::New().GetPointer());
    classes.push_back(vexo::GIFVolumetricStatistics::New().GetPointer());
    classes.push_back(vexo::GIFCurvatureStatistic::New().GetPointer());
    classes.push_back(vexo::GIFVolumetricDensityStatistics::New().GetPointer());
    return classes;
  }
} // namespace featuretestdriver
