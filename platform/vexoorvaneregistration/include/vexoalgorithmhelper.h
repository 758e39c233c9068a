#ifndef VEXOALGORITHMHELPER_H
#define VEXOALGORITHMHELPER_H

#include "orvregistrationalgorithmbase.h"
#include "orvregistrationbase.h"
#include "vexobasedata.h"

namespace vexo
{
  /** Followed by the class of the data given. */
  constexpr const char *AlgorithmHelperNotAnImageText = "VEXOAlgorithmHelper: a registration algorithm registers images, not ";
  constexpr const char *AlgorithmHelperNoAlgorithmText = "VEXOAlgorithmHelper: no registration algorithm given";
  constexpr const char *AlgorithmHelperNoDataText = "VEXOAlgorithmHelper: the moving and the target image must be set first";

  /** Runs a registration algorithm on toolkit images: each image reaches the algorithm as a copy of
   *  float voxels on its own grid (the algorithm's image type), so the algorithm never holds the
   *  toolkit's memory. */
  class VEXOAlgorithmHelper
  {
  public:
    /** vexo::Exception without an algorithm. The helper shares the algorithm. */
    explicit VEXOAlgorithmHelper(orv::algorithm::RegistrationAlgorithmBase *algorithm);

    /** The moving image, then the target image, whose space the registration maps into. Data that is
     *  no image, or missing, is a vexo::Exception naming it; an image of another pixel type or
     *  dimension than the dispatch's throws vexo::AccessByItkException. */
    void SetData(const BaseData *moving, const BaseData *target);

    /** The registration the algorithm determines for the images set: never empty. vexo::Exception
     *  before SetData; the algorithm's own exceptions pass. */
    orv::core::RegistrationBase::Pointer GetRegistration() const;

    orv::algorithm::RegistrationAlgorithmBase *GetAlgorithm() const { return m_Algorithm; }

  private:
    orv::algorithm::RegistrationAlgorithmBase::Pointer m_Algorithm;
    bool m_HasData = false;
  };
} // namespace vexo

#endif
