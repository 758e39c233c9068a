/*
 * Feeds two toolkit images to a registration algorithm as float copies and runs it. SetData
 * converts both images through ToAlgorithmImage, which throws for null and for data that is no
 * Image, then passes the copies on. GetRegistration starts the algorithm and needs one successful
 * SetData before it, which m_HasData records.
 */
#include "vexoalgorithmhelper.h"

#include <itkImage.h>

#include <algorithm>
#include <type_traits>

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    /** The image as the algorithm's float image on the same grid. */
    itk::DataObject::ConstPointer ToAlgorithmImage(const BaseData *data, const char *role)
    {
      if (data == nullptr)
        vexoThrow() << AlgorithmHelperNotAnImageText << "nothing (no " << role << " data given)";
      const auto *image = dynamic_cast<const Image *>(data);
      if (image == nullptr)
        vexoThrow() << AlgorithmHelperNotAnImageText << data->GetNameOfClass() << " (the " << role << " data)";

      itk::DataObject::ConstPointer result;
      AccessByItk(image, [&](auto *view) {
        using ViewType = std::remove_pointer_t<decltype(view)>;
        using FloatImage = orv::algorithm::RegistrationAlgorithmBase::ImageType<ViewType::ImageDimension>;
        auto copy = FloatImage::New();
        copy->CopyInformation(view);
        // Allocate sizes the buffer from the regions, so they are set first.
        copy->SetRegions(view->GetLargestPossibleRegion());
        copy->Allocate();
        const auto *source = view->GetBufferPointer();
        // Walks both buffers in memory order, so the view's buffer has to cover exactly its
        // largest possible region. A short of -3 becomes -3.0f.
        std::transform(source, source + view->GetLargestPossibleRegion().GetNumberOfPixels(), copy->GetBufferPointer(),
                       [](const auto value) { return static_cast<float>(value); });
        result = copy.GetPointer();
      });
      return result;
    }
  } // namespace

  VEXOAlgorithmHelper::VEXOAlgorithmHelper(orv::algorithm::RegistrationAlgorithmBase *algorithm) : m_Algorithm(algorithm)
  {
    if (m_Algorithm.IsNull())
      vexoThrow() << AlgorithmHelperNoAlgorithmText;
  }

  void VEXOAlgorithmHelper::SetData(const BaseData *moving, const BaseData *target)
  {
    // Both conversions finish before the algorithm gets either image, so a refused target leaves
    // its earlier inputs unchanged.
    const itk::DataObject::ConstPointer movingImage = ToAlgorithmImage(moving, "moving");
    const itk::DataObject::ConstPointer targetImage = ToAlgorithmImage(target, "target");
    m_Algorithm->setMovingImage(movingImage);
    m_Algorithm->setTargetImage(targetImage);
    m_HasData = true;
  }

  orv::core::RegistrationBase::Pointer VEXOAlgorithmHelper::GetRegistration() const
  {
    if (!m_HasData)
      vexoThrow() << AlgorithmHelperNoDataText;
    return m_Algorithm->determineRegistration();
  }
} // namespace vexo
