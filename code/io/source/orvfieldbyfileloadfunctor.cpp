/*
 * Turns a field file into a displacement field transform, and separately derives a grid
 * description from a file's header alone. For the transform, generateTransform passes the path to
 * the helper, which runs the header, component and data checks before ITK reads a voxel, then it
 * adds the null point handling to the result. Nothing is cached: the functor stores the path, and
 * the file is opened when a transform is asked for. The description takes the same header check
 * and then copies size, origin, spacing and direction from the image I/O.
 */
#include "orvfieldbyfileloadfunctor.h"

#include "orvexceptionmacros.h"
#include "orvfieldfilechecks.h"
#include "orvkernelinstances.h"
#include "orvlogbook.h"

#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkImageFileReader.h>

#include <exception>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      // Reads the file at each call and returns a new transform. The checks go from cheap to
      // costly, so a wrong file is refused before memory for its voxels is allocated. Whatever
      // fails inside the try block leaves with the file name in its text.
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFileLoadFunctorHelper<VInputDimensions, VOutputDimensions>::TransformType::Pointer
      FieldByFileLoadFunctorHelper<VInputDimensions, VOutputDimensions>::generate(const std::string &path, const RepresentationType *)
      {
        // The field keeps the grid stored in its file; the representation plays no part.
        using FieldType = typename TransformType::DisplacementFieldType;
        typename FieldType::Pointer field;
        try
        {
          itk::ImageIOBase::Pointer io =
            io::fieldfiles::readCheckedHeader(path, VInputDimensions, "", "Could not create IO object for reading file.");
          // The header check compared the grid with the input dimension; this compares the vector
          // length with the output dimension. A 3-D file with one value per voxel stops here.
          io::fieldfiles::checkComponents(*io, path, VOutputDimensions);
          io::fieldfiles::checkData(*io, path);
          auto reader = itk::ImageFileReader<FieldType>::New();
          // The reader gets the image I/O that passed the checks, so it doesn't choose another one
          // through the ITK factories.
          reader->SetImageIO(io);
          reader->SetFileName(path);
          reader->Update();
          field = reader->GetOutput();
          // Detaches the field from the reader, which goes out of scope with this block. A later
          // update of the field then can't reach back to the file.
          field->DisconnectPipeline();
        }
        catch (itk::ExceptionObject &error)
        {
          // The description is changed on the caught object itself and the bare throw passes that
          // object on, so callers can still catch the concrete type, such as
          // itk::ImageFileReaderException. This handler has to precede the one for std::exception,
          // from which ITK's exception derives.
          error.SetDescription("Error in FieldByFileLoadFunctor while loading field. File name: " + path +
                               ". Description: " + error.GetDescription());
          throw;
        }
        catch (const std::exception &error)
        {
          // Catches failures from outside ITK, for example std::bad_alloc while the voxels are
          // allocated, and turns them into the library's exception.
          orvExceptionStaticMacro(ExceptionObject, "Error in FieldByFileLoadFunctor while loading field. File name: "
                                                     << path << ". Description: " << error.what());
        }
        catch (...)
        {
          orvExceptionStaticMacro(ExceptionObject, "Unknown error in FieldByFileLoadFunctor while loading field. File name: " << path);
        }
        // From here on the try block is over, so an exception from building the transform passes
        // unchanged.
        auto transform = TransformType::New();
        transform->SetDisplacementField(field);
        return transform;
      }

      // Stores its arguments without touching the file, so a bad path shows up in
      // generateTransform and not here. The representation may be null, as the field kernel loader
      // passes it.
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::FieldByFileLoadFunctor(const std::string &filePath,
                                                                                          const InFieldRepresentationType *representation)
        : Superclass(representation), m_FieldFilePath(filePath)
      {
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::~FieldByFileLoadFunctor() = default;

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::Pointer
      FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::New(const std::string &filePath,
                                                                      const InFieldRepresentationType *representation)
      {
        // An ITK object starts with a reference count of one and the smart pointer adds a second.
        // UnRegister takes the first away, so that the object dies with its last smart pointer.
        Pointer functor = new Self(filePath, representation);
        functor->UnRegister();
        return functor;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      itk::LightObject::Pointer FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::CreateAnother() const
      {
        // The temporary smart pointer lives until the returned one has registered the object, so
        // the count doesn't reach zero in between.
        return Self::New(m_FieldFilePath, this->getInFieldRepresentation()).GetPointer();
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::TransformPointer
      FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::generateTransform() const
      {
        if (this->GetDebug())
          orvLogInfoMacro("Generate field by file loading. File name: " << m_FieldFilePath);
        TransformPointer transform =
          FieldByFileLoadFunctorHelper<VInputDimensions, VOutputDimensions>::generate(m_FieldFilePath, this->getInFieldRepresentation());

        using FieldType = typename Superclass::TransformType::DisplacementFieldType;
        auto interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<FieldType, double>::New();
        // Both settings are read once and given to the interpolator as well as to the transform,
        // so that the two agree on which vector means "no value".
        const bool usage = this->GetNullPointUsage();
        const typename Superclass::NullPointType nullPoint = this->GetNullPoint();
        interpolator->UseNullVector = usage;
        // Copied by component, also when the null point isn't in use; the flag alone tells whether
        // it counts.
        for (unsigned int i = 0; i < VOutputDimensions; ++i)
          interpolator->NullVector[i] = nullPoint[i];
        transform->SetInterpolator(interpolator);
        transform->SetUseNullPoint(usage);
        transform->SetNullPoint(nullPoint);
        return transform;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      void FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
      {
        Superclass::PrintSelf(os, indent);
        os << indent << "File path: " << m_FieldFilePath << std::endl;
      }

      // The template bodies are in this source file, so a new pair of dimensions needs its line
      // here before other sources can link against it.
      template class FieldByFileLoadFunctorHelper<2, 2>;
      template class FieldByFileLoadFunctorHelper<3, 3>;
      template class FieldByFileLoadFunctor<2, 2>;
      template class FieldByFileLoadFunctor<3, 3>;
    } // namespace functors

    // Stops after the header: neither the component count nor the voxel data is examined, because
    // the description holds the grid alone. Exceptions of the header check pass through unchanged.
    template <unsigned int VDimensions>
    typename FieldRepresentationDescriptor<VDimensions>::Pointer createFieldRepresentationOfMetaImageFile(const std::string &path)
    {
      // The context is put in front of a dimension error. A 2-D file asked for as 3-D gives
      // "Cannot create field description. Invalid dimensionality. Dimension of meta image: 2;
      // expected Dimension: 3".
      const itk::ImageIOBase::Pointer io = io::fieldfiles::readCheckedHeader(
        path, VDimensions, "Cannot create field description.", "Cannot create field description. No image io available for field file.");
      return io::fieldfiles::representationOfHeader<VDimensions>(*io);
    }

    template FieldRepresentationDescriptor<2>::Pointer createFieldRepresentationOfMetaImageFile<2>(const std::string &);
    template FieldRepresentationDescriptor<3>::Pointer createFieldRepresentationOfMetaImageFile<3>(const std::string &);
  } // namespace core

  namespace io
  {
    namespace fieldfiles
    {
      // Expects an image I/O whose header has been read and whose dimension equals VDimensions, as
      // readCheckedHeader delivers it; neither is tested again here.
      template <unsigned int VDimensions>
      typename core::FieldRepresentationDescriptor<VDimensions>::Pointer representationOfHeader(const itk::ImageIOBase &io)
      {
        using DescriptorType = core::FieldRepresentationDescriptor<VDimensions>;
        typename DescriptorType::SizeType size;
        typename DescriptorType::PointType origin;
        typename DescriptorType::SpacingType spacing;
        typename DescriptorType::DirectionType direction;
        for (unsigned int i = 0; i < VDimensions; ++i)
        {
          spacing[i] = io.GetSpacing(i);
          // The descriptor's size is a physical extent, not a voxel count: 100 voxels with a
          // spacing of 0.5 give 50. The spacing of the axis must therefore be set first.
          size[i] = static_cast<double>(io.GetDimensions(i)) * spacing[i];
          origin[i] = io.GetOrigin(i);
          const std::vector<double> axis = io.GetDirection(i);
          // Each axis vector becomes a column of the matrix, as ITK lays out directions. If axis 0
          // is (0, 1, 0), then direction[1][0] is 1 and the rest of column 0 is 0. Swapping the
          // indices would transpose the matrix, which for a rotation means its inverse.
          for (unsigned int j = 0; j < VDimensions; ++j)
            direction[j][i] = axis[j];
        }
        auto descriptor = DescriptorType::New();
        descriptor->setSize(size);
        descriptor->setOrigin(origin);
        descriptor->setSpacing(spacing);
        descriptor->setDirection(direction);
        return descriptor;
      }

      template core::FieldRepresentationDescriptor<2>::Pointer representationOfHeader<2>(const itk::ImageIOBase &);
      template core::FieldRepresentationDescriptor<3>::Pointer representationOfHeader<3>(const itk::ImageIOBase &);
    } // namespace fieldfiles
  } // namespace io
} // namespace orv
