#ifndef VEXOINTENSITYQUANTIFIER_H
#define VEXOINTENSITYQUANTIFIER_H

#include <string>
#include <vector>

#include <itkImage.h>

#include "vexobasedata.h"
#include "vexocoreimage.h"

namespace vexo
{
  /** Texts of the quantifier's errors; each message adds the values that broke the rule. */
  constexpr const char *QuantifierNoImageMessage = "IntensityQuantifier: no image given";
  constexpr const char *QuantifierEmptyMaskMessage = "IntensityQuantifier: the mask holds no voxel above 0 (a voxel counts when its mask value is greater than 0)";
  constexpr const char *QuantifierMaskSizeMessage = "IntensityQuantifier: the mask must have the image's size; mask size ";
  constexpr const char *QuantifierBinsMessage = "IntensityQuantifier: the number of bins must be at least 1";
  constexpr const char *QuantifierBinsizeMessage = "IntensityQuantifier: the bin size must be a finite value above 0, got ";
  constexpr const char *QuantifierRangeMessage = "IntensityQuantifier: the minimum lies above the maximum: ";
  constexpr const char *QuantifierTooManyBinsMessage = "IntensityQuantifier: the range needs more bins than can be counted: ";

  /** Maps intensities to histogram bins and back. One initializer sets the range, the bin count and
   *  the bin size at once, from given values, from a whole image or from the voxels inside a mask.
   *  Initializers check their values and throw vexo::Exception before changing any field. */
  class IntensityQuantifier : public BaseData
  {
  public:
    using Self = IntensityQuantifier;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    static const char *GetStaticNameOfClass() { return "IntensityQuantifier"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    static Pointer New();
    itk::LightObject::Pointer CreateAnother() const override;
    /** A new quantifier made by CreateAnother(): nothing of this one's state is carried over. */
    Pointer Clone() const;

    IntensityQuantifier(const IntensityQuantifier &other);
    IntensityQuantifier(IntensityQuantifier &&other);

    void SetRequestedRegionToLargestPossibleRegion() override;
    bool RequestedRegionIsOutsideOfTheBufferedRegion() override;
    bool VerifyRequestedRegion() override;
    void SetRequestedRegion(const itk::DataObject *data) override;
    std::vector<std::string> GetClassHierarchy() const override;
    bool IsEmpty() const override;

    virtual bool GetInitialized() const { return m_Initialized; }
    virtual unsigned int GetBins() const { return m_Bins; }
    virtual double GetBinsize() const { return m_Binsize; }
    virtual double GetMinimum() const { return m_Minimum; }
    virtual double GetMaximum() const { return m_Maximum; }

    void InitializeByMinimumMaximum(double minimum, double maximum, unsigned int bins);
    void InitializeByBinsizeAndBins(double minimum, unsigned int bins, double binsize);
    void InitializeByBinsizeAndMaximum(double minimum, double maximum, double binsize);
    void InitializeByImage(vexo::Image::Pointer image, unsigned int bins);
    void InitializeByImageAndMinimum(vexo::Image::Pointer image, double minimum, unsigned int bins);
    void InitializeByImageAndMaximum(vexo::Image::Pointer image, double maximum, unsigned int bins);
    void InitializeByImageAndBinsize(vexo::Image::Pointer image, double binsize);
    void InitializeByImageAndBinsizeAndMinimum(vexo::Image::Pointer image, double minimum, double binsize);
    void InitializeByImageAndBinsizeAndMaximum(vexo::Image::Pointer image, double maximum, double binsize);
    void InitializeByImageRegion(vexo::Image::Pointer image, vexo::Image::Pointer mask, unsigned int bins);
    void InitializeByImageRegionAndMinimum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double minimum, unsigned int bins);
    void InitializeByImageRegionAndMaximum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double maximum, unsigned int bins);
    void InitializeByImageRegionAndBinsize(vexo::Image::Pointer image, vexo::Image::Pointer mask, double binsize);
    void InitializeByImageRegionAndBinsizeAndMinimum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double minimum, double binsize);
    void InitializeByImageRegionAndBinsizeAndMaximum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double maximum, double binsize);

    /** The bin of an intensity: below the minimum gives bin 0, the maximum and above the last bin,
     *  NaN bin 0. */
    unsigned int IntensityToIndex(double intensity) const;
    double IndexToMinimumIntensity(unsigned int index) const;
    double IndexToMeanIntensity(unsigned int index) const;
    double IndexToMaximumIntensity(unsigned int index) const;

  protected:
    IntensityQuantifier() = default;
    ~IntensityQuantifier() override = default;

  private:
    void SetByCountRule(double minimum, double maximum, unsigned int bins);
    void SetBySizeRule(double minimum, double upperEnd, double binsize);

    bool m_Initialized = false;
    unsigned int m_Bins = 0;
    double m_Binsize = 0.0;
    double m_Minimum = 0.0;
    double m_Maximum = 0.0;
  };

  /** Smallest and largest voxel value of the whole image; NaN voxels are skipped. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateImageMinimumMaximum(const itk::Image<TPixel, VDimension> *itkImage, double &minimum, double &maximum);

  /** Smallest and largest value of the voxels whose mask value (read as int) is above 0. Throws
   *  vexo::Exception when the mask's size differs from the image's or no voxel lies inside. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateMaskedMinimumMaximum(const itk::Image<TPixel, VDimension> *itkImage, vexo::Image::Pointer mask, double &minimum, double &maximum);
} // namespace vexo

#endif
