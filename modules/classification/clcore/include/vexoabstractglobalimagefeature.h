#ifndef VEXOABSTRACTGLOBALIMAGEFEATURE_H
#define VEXOABSTRACTGLOBALIMAGEFEATURE_H

#include "vexofeaturevaluelist.h"

#include <string>
#include <utility>
#include <vector>

#include "vexobasedata.h"
#include "vexocommandlineparser.h"
#include "vexocoreimage.h"
#include "vexofeatureregion.h"
#include "vexointensityquantifier.h"

namespace vexo
{

  /** Texts that name the slice-wise summaries of a feature. */
  constexpr const char *SliceWiseMeanPrefix = "SliceWise Mean ";
  constexpr const char *SliceWiseVariancePrefix = "SliceWise Var. ";
  /** Start of the slice-wise error for a mask whose size is not the image's. */
  constexpr const char *SliceWiseMaskSizeMessage = "Slice-wise features: the mask size ";

  /** Keys of the global quantifier options, shared by every feature class. */
  constexpr const char *GlobalMinimumIntensityKey = "minimum-intensity";
  constexpr const char *GlobalMaximumIntensityKey = "maximum-intensity";
  constexpr const char *GlobalBinsKey = "bins";
  constexpr const char *GlobalBinsizeKey = "binsize";
  constexpr const char *GlobalIgnoreMaskKey = "ignore-mask-for-histogram";

  /**
   * Base of every global-image-feature class: the class's names and option prefix, its parameter
   * dictionary, the quantifier settings and the quantifier built from them, and the slice-wise
   * evaluation of any feature class.
   */
  class AbstractGlobalImageFeature : public BaseData
  {
  public:
    using Self = AbstractGlobalImageFeature;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    static const char *GetStaticNameOfClass() { return "AbstractGlobalImageFeature"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    AbstractGlobalImageFeature();
    AbstractGlobalImageFeature(const AbstractGlobalImageFeature &other);
    AbstractGlobalImageFeature(AbstractGlobalImageFeature &&other);
    ~AbstractGlobalImageFeature() override;

    // Data-object interface: a feature object has no regions.
    void SetRequestedRegionToLargestPossibleRegion() override;
    bool RequestedRegionIsOutsideOfTheBufferedRegion() override;
    bool VerifyRequestedRegion() override;
    void SetRequestedRegion(const itk::DataObject *data) override;
    std::vector<std::string> GetClassHierarchy() const override;
    bool IsEmpty() const override;

    virtual FeatureValueList CalculateFeatures(const Image::Pointer &feature, const Image::Pointer &mask) = 0;
    virtual void CalculateFeaturesSliceWiseUsingParameters(const Image::Pointer &feature,
                                                           const Image::Pointer &mask,
                                                           int sliceDirection,
                                                           FeatureValueList &featureList);
    virtual void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                  const Image::Pointer &mask,
                                                  const Image::Pointer &maskNoNAN,
                                                  FeatureValueList &featureList) = 0;
    virtual std::vector<std::string> GetFeatureNames() = 0;
    virtual std::string GetCurrentFeatureEncoding();

    virtual void SetPrefix(std::string value);
    virtual void SetShortName(std::string value);
    virtual void SetLongName(std::string value);
    virtual void SetFeatureClassName(std::string value);
    virtual void SetDirection(int value);
    virtual std::string GetPrefix() const { return m_Prefix; }
    virtual std::string GetShortName() const { return m_ShortName; }
    virtual std::string GetLongName() const { return m_LongName; }
    virtual std::string GetFeatureClassName() const { return m_FeatureClassName; }
    virtual ParameterMap GetParameter() const { return m_Parameter; }
    virtual void SetUseQuantifier(bool value);
    virtual bool GetUseQuantifier() const { return m_UseQuantifier; }
    virtual void SetQuantifier(itk::SmartPointer<IntensityQuantifier> value);
    virtual itk::SmartPointer<IntensityQuantifier> GetQuantifier() { return m_Quantifier; }
    virtual int GetDirection() const { return m_Direction; }
    virtual void SetMinimumIntensity(double value);
    virtual void SetUseMinimumIntensity(bool value);
    virtual void SetMaximumIntensity(double value);
    virtual void SetUseMaximumIntensity(bool value);
    virtual double GetMinimumIntensity() const { return m_MinimumIntensity; }
    virtual bool GetUseMinimumIntensity() const { return m_UseMinimumIntensity; }
    virtual double GetMaximumIntensity() const { return m_MaximumIntensity; }
    virtual bool GetUseMaximumIntensity() const { return m_UseMaximumIntensity; }
    virtual void SetBinsize(double value);
    virtual void SetUseBinsize(bool value);
    virtual double GetBinsize() const { return m_Binsize; }
    virtual bool GetUseBinsize() const { return m_UseBinsize; }
    virtual void SetMorphMask(Image::Pointer value);
    virtual Image::Pointer GetMorphMask() const { return m_MorphMask; }
    virtual void SetBins(int value);
    virtual void SetUseBins(bool value);
    virtual bool GetUseBins() const { return m_UseBins; }
    virtual int GetBins() const { return m_Bins; }
    virtual void SetIgnoreMask(bool value);
    virtual bool GetIgnoreMask() const { return m_IgnoreMask; }
    virtual void SetEncodeParameters(bool value);
    virtual bool GetEncodeParameters() const { return m_EncodeParameters; }

    /** Registers the class's on/off switch and its own options on the parser. */
    virtual void AddArguments(vexoCommandLineParser &parser) = 0;

    /** ShortName, or Prefix + "::" + ShortName when a prefix is set. */
    std::string GetOptionPrefix() const;
    /** FeatureClassName + "::", followed by the current encoding and "::" when parameters are encoded. */
    std::string FeatureDescriptionPrefix();
    void SetParameter(ParameterMap parameter);

    /** The numbers of `text` cut at `separator`; a piece that does not start with a number gives 0,
     *  an empty or blank piece is an error. */
    std::vector<double> SplitDouble(std::string text, char separator);

    /** Registers the class's six quantifier options. */
    void AddQuantifierArguments(vexoCommandLineParser &parser);
    /** Reads the global and the class's quantifier options from the dictionary, then builds the quantifier. */
    void InitializeQuantifierFromParameters(const Image::Pointer &feature,
                                            const Image::Pointer &mask,
                                            unsigned int defaultBins = 256);
    /** The same on a region that the class's computation uses too: a range from the masked voxels
     *  is found on the region, one from the whole image on the whole image. */
    void InitializeQuantifierFromParameters(const FeatureRegion &region, unsigned int defaultBins = 256);
    /** Builds a new quantifier by the first applicable rule of the quantifier settings. */
    void InitializeQuantifier(const Image::Pointer &feature, const Image::Pointer &mask, unsigned int defaultBins = 256);
    void InitializeQuantifier(const FeatureRegion &region, unsigned int defaultBins = 256);
    /** The text naming the rule in force and its values, as put into the feature names. */
    std::string QuantifierParameterString();

    /** Features of every slice along `direction` that holds part of the mask, with their means and variances. */
    FeatureValueList CalculateFeaturesSlicewise(const Image::Pointer &feature, const Image::Pointer &mask, int direction);

  private:
    std::string m_Prefix;
    std::string m_ShortName;
    std::string m_LongName;
    std::string m_FeatureClassName;
    ParameterMap m_Parameter;
    bool m_UseQuantifier = false;
    itk::SmartPointer<IntensityQuantifier> m_Quantifier;
    double m_MinimumIntensity = 0.0;
    bool m_UseMinimumIntensity = false;
    double m_MaximumIntensity = 100.0;
    bool m_UseMaximumIntensity = false;
    bool m_EncodeParameters = false;
    double m_Binsize = 1.0;
    bool m_UseBinsize = false;
    int m_Bins = 256;
    bool m_UseBins = true;
    int m_Direction = 0;
    bool m_IgnoreMask = false;
    bool m_SliceWiseUsesParameters = false;
    Image::Pointer m_MorphMask;
  };
} // namespace vexo

#endif
