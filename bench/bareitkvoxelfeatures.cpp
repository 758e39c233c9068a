// VexoBareItkVoxelFeatures: the yardstick of VexoCLVoxelFeatures. It runs the same ITK filters with
// the same settings, straight on ITK images read with itk::ImageFileReader and written with
// itk::ImageFileWriter, and names its files as the program does, so that both write the same bytes
// (the Hessian eigenvalues come from the same closed form). No option checks, no toolkit image,
// no staged publishing: what is left is the least a program needs to produce the same files.
// 3-D short and float NIfTI images only, what voxelfeaturesvsitk.py feeds it; only the NIfTI I/O is
// linked and registered, so that start-up costs what a lean ITK program pays.
//
//   VexoBareItkVoxelFeatures -i INPUT -o PREFIX [-e EXT] [-lh "o;w"] [-lh2 "min;max;bins"]
//                            [-ls radii] [-g vars] [-dog vars] [-log vars] [-hog vars]

// No factory registration of every ITK image format at start-up: the NIfTI I/O is set explicitly.
#undef ITK_IO_FACTORY_REGISTER_MANAGER

#include <itkClampImageFilter.h>
#include <itkDiscreteGaussianImageFilter.h>
#include <itkHessianRecursiveGaussianImageFilter.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkLaplacianRecursiveGaussianImageFilter.h>
#include <itkNiftiImageIO.h>
#include <itkSubtractImageFilter.h>
#include <itkSymmetricSecondRankTensor.h>
#include <itkUnaryFunctorImageFilter.h>

#include <cmath>
#include <exception>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "itklocalstatisticfilter.h"
#include "itkmultihistogramfilter.h"
#include "matrixfirsteigenvalue.h"

namespace
{
  constexpr unsigned int Dimension = 3;

  std::vector<double> Values(const std::string& text)
  {
    std::vector<double> values;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ';'))
    {
      std::istringstream number(piece);
      number.imbue(std::locale::classic());
      double value = 0.0;
      if (!(number >> value))
        throw std::runtime_error("not a number: \"" + piece + "\"");
      values.push_back(value);
    }
    return values;
  }

  std::string Text(double value)
  {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
  }

  /** One eigenvalue (ascending, signed) of a 3-D Hessian, by the program's own routine: 0 where
   * every component lies within +-0.01, the plain closed form where the eigenvalues lie apart. */
  struct Eigenvalue
  {
    unsigned int index = 0;
    bool operator==(const Eigenvalue& other) const { return index == other.index; }
    bool operator!=(const Eigenvalue& other) const { return index != other.index; }
    double operator()(const itk::SymmetricSecondRankTensor<double, Dimension>& t) const
    {
      const double components[6] = {t[0], t[1], t[2], t[3], t[4], t[5]};
      double eigenvalues[3];
      vexo::HessianEigenvalues(components, eigenvalues);
      return eigenvalues[index];
    }
  };

  template <class TPixel>
  class Features
  {
  public:
    using ImageType = itk::Image<TPixel, Dimension>;

    Features(const std::string& input, std::string prefix, std::string extension)
      : m_Prefix(std::move(prefix)), m_Extension(std::move(extension))
    {
      auto reader = itk::ImageFileReader<ImageType>::New();
      reader->SetImageIO(itk::NiftiImageIO::New());
      reader->SetFileName(input);
      reader->Update();
      m_Input = reader->GetOutput();
      m_Input->DisconnectPipeline();
    }

    template <class TImage>
    void Write(TImage* image, const std::string& name) const
    {
      auto writer = itk::ImageFileWriter<TImage>::New();
      writer->SetImageIO(itk::NiftiImageIO::New());
      writer->SetInput(image);
      writer->SetFileName(m_Prefix + name + m_Extension);
      writer->Update();
    }

    template <class TConfigure>
    void LocalHistogram(const std::string& tag, TConfigure configure) const
    {
      auto filter = itk::MultiHistogramFilter<ImageType, ImageType>::New();
      filter->SetInput(m_Input);
      configure(*filter);
      filter->Update();
      for (int k = 0; k < filter->GetBins(); ++k)
        Write(filter->GetOutput(k), tag + Text(k));
    }

    void LocalStatistic(int radius) const
    {
      auto filter = itk::LocalStatisticFilter<ImageType, ImageType>::New();
      filter->SetInput(m_Input);
      filter->SetSize(radius);
      filter->Update();
      for (int k = 0; k < filter->NumberOfStatistics; ++k)
        Write(filter->GetOutput(k), "-lstat" + Text(radius) + "_" + Text(k));
    }

    typename itk::DiscreteGaussianImageFilter<ImageType, ImageType>::Pointer Gaussian(double variance) const
    {
      auto filter = itk::DiscreteGaussianImageFilter<ImageType, ImageType>::New();
      filter->SetInput(m_Input);
      filter->SetVariance(variance);
      filter->Update();
      return filter;
    }

    void DifferenceOfGaussian(double variance) const
    {
      auto first = Gaussian(variance);
      auto second = Gaussian(variance * 0.66 * 0.66);
      auto difference = itk::SubtractImageFilter<ImageType, ImageType, ImageType>::New();
      difference->SetInput1(first->GetOutput());
      difference->SetInput2(second->GetOutput());
      difference->Update();
      Write(difference->GetOutput(), "-dog-" + Text(variance));
    }

    void LaplacianOfGaussian(double variance) const
    {
      auto gaussian = Gaussian(variance);
      if constexpr (std::is_floating_point_v<TPixel>)
      {
        auto laplacian = itk::LaplacianRecursiveGaussianImageFilter<ImageType, ImageType>::New();
        laplacian->SetInput(gaussian->GetOutput());
        laplacian->Update();
        Write(laplacian->GetOutput(), "-log-" + Text(variance));
      }
      else
      {
        using RealImageType = itk::Image<float, Dimension>;
        auto laplacian = itk::LaplacianRecursiveGaussianImageFilter<ImageType, RealImageType>::New();
        laplacian->SetInput(gaussian->GetOutput());
        auto clamp = itk::ClampImageFilter<RealImageType, ImageType>::New();
        clamp->SetInput(laplacian->GetOutput());
        clamp->Update();
        Write(clamp->GetOutput(), "-log-" + Text(variance));
      }
    }

    void HessianOfGaussian(double variance) const
    {
      using TensorImageType = itk::Image<itk::SymmetricSecondRankTensor<double, Dimension>, Dimension>;
      using EigenvalueImageType = itk::Image<double, Dimension>;
      auto hessian = itk::HessianRecursiveGaussianImageFilter<ImageType, TensorImageType>::New();
      hessian->SetInput(m_Input);
      hessian->SetSigma(std::sqrt(variance));
      hessian->Update();
      for (unsigned int k = 0; k < Dimension; ++k)
      {
        auto eigenvalue = itk::UnaryFunctorImageFilter<TensorImageType, EigenvalueImageType, Eigenvalue>::New();
        eigenvalue->SetInput(hessian->GetOutput());
        eigenvalue->GetFunctor().index = k;
        eigenvalue->Update();
        Write(eigenvalue->GetOutput(), "-hog" + Text(k) + "-" + Text(variance));
      }
    }

    /** The options in the program's order: local histograms, local statistics, Gaussian,
     * difference and Laplacian of Gaussians, Hessian. */
    void Run(const std::map<std::string, std::string>& options) const
    {
      auto values = [&](const char* option) { return options.count(option) ? Values(options.at(option)) : std::vector<double>(); };
      if (const std::vector<double> v = values("lh"); v.size() >= 2)
        LocalHistogram("-lh", [&](auto& filter) {
          filter.SetOffset(v[0]);
          filter.SetDelta(v[1]);
        });
      if (const std::vector<double> v = values("lh2"); v.size() >= 3)
        LocalHistogram("-lh2", [&](auto& filter) {
          const int bins = static_cast<int>(std::round(v[2]));
          filter.SetOffset(v[0]);
          filter.SetDelta((v[1] - v[0]) / bins);
          filter.SetBins(bins);
        });
      for (double radius : values("ls"))
        LocalStatistic(static_cast<int>(radius));
      for (double variance : values("g"))
        Write(Gaussian(variance)->GetOutput(), "-gaussian-" + Text(variance));
      for (double variance : values("dog"))
        DifferenceOfGaussian(variance);
      for (double variance : values("log"))
        LaplacianOfGaussian(variance);
      for (double variance : values("hog"))
        HessianOfGaussian(variance);
    }

  private:
    typename ImageType::Pointer m_Input;
    std::string m_Prefix, m_Extension;
  };
} // namespace

int main(int argc, char* argv[])
{
  try
  {
    std::map<std::string, std::string> options{{"e", ".nii.gz"}};
    for (int i = 1; i < argc; i += 2)
    {
      if (argv[i][0] != '-' || i + 1 == argc)
        throw std::runtime_error(std::string("unexpected argument ") + argv[i]);
      options[argv[i] + 1] = argv[i + 1];
    }
    if (!options.count("i") || !options.count("o"))
      throw std::runtime_error("usage: VexoBareItkVoxelFeatures -i INPUT -o PREFIX [-e EXT] [feature options]");

    const std::string& input = options.at("i");
    auto io = itk::NiftiImageIO::New();
    io->SetFileName(input);
    io->ReadImageInformation();
    if (io->GetNumberOfDimensions() != Dimension)
      throw std::runtime_error("only 3-D images are handled");
    switch (io->GetComponentType())
    {
      case itk::IOComponentEnum::SHORT:
        Features<short>(input, options.at("o"), options.at("e")).Run(options);
        break;
      case itk::IOComponentEnum::FLOAT:
        Features<float>(input, options.at("o"), options.at("e")).Run(options);
        break;
      default:
        throw std::runtime_error("only short and float images are handled");
    }
  }
  catch (const std::exception& error)
  {
    std::cerr << "Error: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
