#ifndef VEXOGLOBALIMAGEFEATURESPARAMETER_H
#define VEXOGLOBALIMAGEFEATURESPARAMETER_H

#include <string>

#include "vexocommandlineparser.h"

namespace vexo
{
  namespace cl
  {
    /** The options every global-image-feature tool shares: input image and masks, the result table
     *  and further outputs, the table's header and decimal point, mask adaptation and the global
     *  quantifier settings. AddParameter registers them; ParseParameter fills the public fields. */
    class GlobalImageFeaturesParameter
    {
    public:
      void AddParameter(vexoCommandLineParser &parser);

      /** Fills the fields from a parse result. A value of another type than the option's throws
       *  us::BadAnyCastException; a screenshot folder that cannot be created throws
       *  itk::ExceptionObject. "image", "mask" and "output" are expected to be present. */
      void ParseParameter(ParameterMap parsedArgs);

      std::string imageFile;
      std::string imageFileName;
      std::string imageDirectory;
      std::string maskFile;
      std::string maskFileName;
      std::string maskDirectory;
      std::string outputFile;
      std::string morphMaskFile;
      std::string morphMaskFileName;
      bool useMorphMask = false;
      bool writeLogFile = false;
      std::string logFile;
      bool saveImage = false;
      std::string savedImageFile;
      bool saveMask = false;
      std::string savedMaskFile;
      bool saveScreenshots = false;
      std::string screenshotPrefix;
      bool writeHeader = false;
      bool headerOnlyForNewFile = false;
      bool sameSpace = false;
      bool resampleMask = false;
      bool resampleIsotropic = false;
      double isotropicSpacing = 1.0;
      bool useMinimumIntensity = false;
      double minimumIntensity = 0.0;
      bool useMaximumIntensity = false;
      double maximumIntensity = 0.0;
      bool useBinCount = false;
      int binCount = 0;
      bool useDecimalPoint = false;
      char decimalPoint = '.';
      bool encodeParameterInName = false;

    private:
      void ParseFileLocations(ParameterMap &parsedArgs);
      void ParseAdditionalOutputs(ParameterMap &parsedArgs);
      void ParseHeaderInformation(ParameterMap &parsedArgs);
      void ParseMaskAdaptation(ParameterMap &parsedArgs);
      void ParseGlobalFeatureParameter(ParameterMap &parsedArgs);
    };
  } // namespace cl
} // namespace vexo

#endif
