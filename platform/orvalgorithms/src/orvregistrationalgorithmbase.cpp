/*
 * Holds the moving and target image for an algorithm and guards its run. determineRegistration()
 * calls the subclass's doDetermineRegistration() once both images are set, and passes the result
 * on if it is not null.
 */
#include "orvregistrationalgorithmbase.h"

#include <stdexcept>

namespace orv
{
  namespace algorithm
  {
    unsigned int RegistrationAlgorithmBase::getImageDimension(const itk::DataObject *image)
    {
      // A dynamic_cast of a null pointer gives null, so a null image falls through both tests to
      // 0.
      if (dynamic_cast<const ImageType<3> *>(image) != nullptr)
        return 3;
      if (dynamic_cast<const ImageType<2> *>(image) != nullptr)
        return 2;
      return 0;
    }

    void RegistrationAlgorithmBase::setMovingImage(const itk::DataObject *image)
    {
      // Compares addresses: setting the same image object again leaves the modification time
      // alone, even if its voxels have changed.
      if (m_MovingImage.GetPointer() != image)
      {
        m_MovingImage = image;
        this->Modified();
      }
    }

    void RegistrationAlgorithmBase::setTargetImage(const itk::DataObject *image)
    {
      if (m_TargetImage.GetPointer() != image)
      {
        m_TargetImage = image;
        this->Modified();
      }
    }

    core::RegistrationBase::Pointer RegistrationAlgorithmBase::determineRegistration()
    {
      if (m_MovingImage.IsNull() || m_TargetImage.IsNull())
        throw std::logic_error(std::string("The registration algorithm \"") + this->getUID().getName() +
                               "\" needs a moving and a target image");
      core::RegistrationBase::Pointer registration = this->doDetermineRegistration();
      // A subclass can return null without throwing; the exception here spares callers a null
      // check.
      if (registration.IsNull())
        throw std::runtime_error(std::string("The registration algorithm \"") + this->getUID().getName() +
                                 "\" determined no registration");
      return registration;
    }
  } // namespace algorithm
} // namespace orv
