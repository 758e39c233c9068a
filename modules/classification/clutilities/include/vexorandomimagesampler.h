#ifndef VEXORANDOMIMAGESAMPLER_H
#define VEXORANDOMIMAGESAMPLER_H

#include <itkImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexoimagesource.h"

namespace vexo
{
  enum RandomImageSamplerMode : std::int32_t
  {
    SINGLE_RATE = 0,
    CLASS_RATE = 1,
    SINGLE_NUMBER = 2,
    CLASS_NUMBER = 3
  };

  /** Keeps a random choice of the voxels of its input image and sets all others to 0. The label of a
   *  voxel is its value rounded half up. Modes: SINGLE_RATE keeps each voxel with AcceptanceRate;
   *  CLASS_RATE with AcceptanceRateVector[label]; SINGLE_NUMBER keeps NumberOfSamples voxels of every
   *  label; CLASS_NUMBER keeps NumberOfSamplesVector[label] voxels of each label the vector covers.
   *  Any other mode value samples as SINGLE_RATE. Rates are drawn with rand() at 15-bit resolution. */
  class RandomImageSampler : public ImageToImageFilter
  {
  public:
    using Self = RandomImageSampler;
    using Superclass = ImageToImageFilter;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    static Pointer New();
    itk::LightObject::Pointer CreateAnother() const override;
    Pointer Clone() const;
    static const char *GetStaticNameOfClass() { return "RandomImageSampler"; }
    const char *GetNameOfClass() const override { return "RandomImageSampler"; }
    virtual std::vector<std::string> GetClassHierarchy() const;

    itkSetMacro(SamplingMode, RandomImageSamplerMode);
    itkGetConstMacro(SamplingMode, RandomImageSamplerMode);
    itkSetMacro(AcceptanceRate, double);
    itkGetConstMacro(AcceptanceRate, double);
    void SetAcceptanceRateVector(std::vector<double> rates);
    virtual std::vector<double> GetAcceptanceRateVector() const { return m_AcceptanceRateVector; }
    itkSetMacro(NumberOfSamples, unsigned int);
    itkGetConstMacro(NumberOfSamples, unsigned int);
    void SetNumberOfSamplesVector(std::vector<unsigned int> counts);
    virtual std::vector<unsigned int> GetNumberOfSamplesVector() const { return m_NumberOfSamplesVector; }

  private:
    RandomImageSampler();
    ~RandomImageSampler() override;

    /** The output gets its geometry, dimension and pixel type from the sampled image. */
    void GenerateOutputInformation() override {}
    void GenerateData() override;

    template <typename TPixel, unsigned int VDimension>
    void SampleByAcceptanceRate(const itk::Image<TPixel, VDimension> *image);
    template <typename TPixel, unsigned int VDimension>
    void SampleByClassAcceptanceRate(const itk::Image<TPixel, VDimension> *image);
    template <typename TPixel, unsigned int VDimension>
    void SampleByNumberOfSamples(const itk::Image<TPixel, VDimension> *image);
    template <typename TPixel, unsigned int VDimension>
    void SampleByNumberOfSamplesVector(const itk::Image<TPixel, VDimension> *image);

    double m_AcceptanceRate = 0.1;
    std::vector<double> m_AcceptanceRateVector;
    unsigned int m_NumberOfSamples = 0;
    std::vector<unsigned int> m_NumberOfSamplesVector;
    RandomImageSamplerMode m_SamplingMode = SINGLE_RATE;
  };
} // namespace vexo

#endif
