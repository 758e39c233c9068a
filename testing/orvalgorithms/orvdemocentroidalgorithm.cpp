// The demo registration algorithm: a translation that moves the intensity centroid of the moving
// image onto that of the target image. 3-D images only. For the tests; not installed.

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkTranslationTransform.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "orvdeployment.h"
#include "orvdemocentroidalgorithm.h"
#include "orvtransformregistration.h"

namespace
{
  using orv::algorithm::RegistrationAlgorithmBase;
  using Image3D = RegistrationAlgorithmBase::ImageType<3>;

  // One cast tests pixel type and dimension together, and it also gives null for a null pointer.
  // The dimension is looked up only after a refusal, to word the message.
  const Image3D *RequireImage3D(const itk::DataObject *image, const char *role)
  {
    const auto *typed = dynamic_cast<const Image3D *>(image);
    if (typed == nullptr)
    {
      const unsigned int dimension = RegistrationAlgorithmBase::getImageDimension(image);
      throw std::invalid_argument(std::string(orv::demo::DimensionRefusalText) + "the " + role + " image has " +
                                  (dimension != 0 ? std::to_string(dimension) + " dimensions" : std::string("no image type it reads")));
    }
    return typed;
  }

  /** The intensity-weighted mean of the voxels' world points. */
  Image3D::PointType Centroid(const Image3D *image, const char *role)
  {
    double total = 0.0;
    itk::Vector<double, 3> weighted(0.0);
    Image3D::PointType point;
    for (itk::ImageRegionConstIteratorWithIndex<Image3D> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const double value = it.Get();
      // A zero voxel adds nothing to either sum, so the conversion to a world point is spared.
      if (value == 0.0)
        continue;
      image->TransformIndexToPhysicalPoint(it.GetIndex(), point);
      total += value;
      for (unsigned int axis = 0; axis < 3; ++axis)
        weighted[axis] += value * point[axis];
    }
    // The negated comparison refuses NaN as well as sums of zero or less; an all-zero image would
    // otherwise divide by zero below. Negative voxels count with negative weight and can bring the
    // sum down to that.
    if (!(total > 0.0) || !std::isfinite(total))
      throw std::invalid_argument(std::string(orv::demo::NoCentroidText) + "the " + role + " image");
    // With value 1 at x = 0 and value 3 at x = 4, weighted is 12 and total is 4, so the centroid
    // lies at x = 3.
    for (unsigned int axis = 0; axis < 3; ++axis)
      point[axis] = weighted[axis] / total;
    return point;
  }

  class CentroidAlgorithm : public RegistrationAlgorithmBase
  {
  public:
    using Self = CentroidAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(CentroidAlgorithm, RegistrationAlgorithmBase);

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID(orv::demo::AlgorithmName); }

  protected:
    orv::core::RegistrationBase::Pointer doDetermineRegistration() override
    {
      const Image3D *moving = RequireImage3D(this->getMovingImage(), "moving");
      const Image3D *target = RequireImage3D(this->getTargetImage(), "target");
      // A target point p lies, in the moving image, at p + (moving centroid - target centroid).
      const auto shift = Centroid(moving, "moving") - Centroid(target, "target");
      auto translation = itk::TranslationTransform<double, 3>::New();
      // The transform maps target points to moving points. With the moving centroid at x = 10 and
      // the target's at x = 4 the offset is 6, which takes 4 to 10.
      translation->SetOffset(shift);
      return orv::algorithm::createTransformRegistration3D(translation).GetPointer();
    }
  };
} // namespace

ORV_DEPLOYMENT_ALGORITHM_FACTORY(algorithm) { algorithm = CentroidAlgorithm::New().GetPointer(); }
