#ifndef ORVREGISTRATIONALGORITHMBASE_H
#define ORVREGISTRATIONALGORITHMBASE_H

#include <itkDataObject.h>
#include <itkImage.h>
#include <itkObject.h>
#include <itkObjectFactory.h>

#include "orvalgorithmuid.h"
#include "orvregistrationbase.h"

namespace orv
{
  namespace algorithm
  {
    /** Base of every registration algorithm: it receives a moving and a target image and determines
     *  the registration that carries the moving image onto the target image.
     *
     *  What an algorithm offers beyond that it shows through the facets of orvalgorithmfacets.h,
     *  found by dynamic cast; while it runs it may raise the events of orvalgorithmevents.h
     *  (status, iterations, resolution levels) in the thread that runs it.
     *
     *  Images reach an algorithm as ImageType<2> or ImageType<3> (float voxels on the image's own
     *  grid, in world coordinates); an algorithm refuses what it cannot register. Failures are
     *  std::exception with a message for the user; no algorithm throws the framework core's
     *  exceptions, whose convention writes a logbook file into the working folder. */
    class RegistrationAlgorithmBase : public itk::Object
    {
    public:
      using Self = RegistrationAlgorithmBase;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(RegistrationAlgorithmBase, itk::Object);

      template <unsigned int VDimension>
      using ImageType = itk::Image<float, VDimension>;

      /** 2 or 3 for an ImageType<2> or ImageType<3>, 0 for anything else (null included). */
      static unsigned int getImageDimension(const itk::DataObject *image);

      virtual UID getUID() const = 0;

      /** The dimension of the target image the algorithm registers onto (the moving images' too
       *  for the algorithms of this framework). 3 unless an algorithm says otherwise: the
       *  registrations algorithms return are 3-D (orvtransformregistration.h). */
      virtual unsigned int getTargetDimensions() const { return 3; }

      /** The image that is carried onto the target; null clears it. */
      void setMovingImage(const itk::DataObject *image);
      const itk::DataObject *getMovingImage() const { return m_MovingImage.GetPointer(); }
      /** The image whose space the registration maps into; null clears it. */
      void setTargetImage(const itk::DataObject *image);
      const itk::DataObject *getTargetImage() const { return m_TargetImage.GetPointer(); }

      /** Determines the registration for the images set; std::logic_error when one is missing, the
       *  algorithm's own std::exception when it cannot register them. Never empty. */
      core::RegistrationBase::Pointer determineRegistration();

    protected:
      RegistrationAlgorithmBase() = default;
      ~RegistrationAlgorithmBase() override = default;

      /** The algorithm's work on the two images, both set. */
      virtual core::RegistrationBase::Pointer doDetermineRegistration() = 0;

    private:
      itk::DataObject::ConstPointer m_MovingImage;
      itk::DataObject::ConstPointer m_TargetImage;
    };
  } // namespace algorithm
} // namespace orv

#endif
