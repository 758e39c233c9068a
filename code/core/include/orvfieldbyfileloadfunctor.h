#ifndef ORVFIELDBYFILELOADFUNCTOR_H
#define ORVFIELDBYFILELOADFUNCTOR_H

// The field of a field kernel from its image file. The reading (and the checks every field file
// passes before ITK reads its header or data) is compiled into ORVIO for 2 and 3 dimensions: a
// user of these templates links ORVIO.

#include "orvfieldrepresentationdescriptor.h"
#include "orvtransformgenerationfunctor.h"

#include <string>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      /** Reads a field file into a field transform. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class FieldByFileLoadFunctorHelper
      {
      public:
        using TransformType = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
        using RepresentationType = FieldRepresentationDescriptor<VInputDimensions>;

        /** A new transform holding the file's field, on the grid stored in the file. The file must
         *  pass the checks of image files and hold vectors of D components in D dimensions. ITK's
         *  exceptions get their description prefixed with "Error in FieldByFileLoadFunctor while
         *  loading field. File name: " + path + ". Description: ". */
        static typename TransformType::Pointer generate(const std::string &path, const RepresentationType *representation);
      };

      /** Generates the field transform of a field kernel by reading its file, at every call anew.
       *  The transform interpolates with the null-vector-aware interpolator and gets the functor's
       *  null point and usage. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class FieldByFileLoadFunctor : public TransformGenerationFunctor<VInputDimensions, VOutputDimensions>
      {
      public:
        using Self = FieldByFileLoadFunctor;
        using Superclass = TransformGenerationFunctor<VInputDimensions, VOutputDimensions>;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;

        itkTypeMacro(FieldByFileLoadFunctor, TransformGenerationFunctor);

        using typename Superclass::TransformPointer;
        using typename Superclass::InFieldRepresentationType;

        /** A functor of the file (as the loader resolved it) and the grid of its field (may be
         *  null); created without the object factory. */
        static Pointer New(const std::string &filePath, const InFieldRepresentationType *representation);
        /** A functor of the same file and grid, with the default null settings. */
        itk::LightObject::Pointer CreateAnother() const override;

        TransformPointer generateTransform() const override;
        const std::string &getFieldFilePath() const { return m_FieldFilePath; }

      protected:
        FieldByFileLoadFunctor(const std::string &filePath, const InFieldRepresentationType *representation);
        ~FieldByFileLoadFunctor() override;
        void PrintSelf(std::ostream &os, itk::Indent indent) const override;

      private:
        const std::string m_FieldFilePath;
      };

      extern template class FieldByFileLoadFunctorHelper<2, 2>;
      extern template class FieldByFileLoadFunctorHelper<3, 3>;
      extern template class FieldByFileLoadFunctor<2, 2>;
      extern template class FieldByFileLoadFunctor<3, 3>;
    } // namespace functors

    /** The grid of a field file from its header alone (the voxels are not read): the file's voxel
     *  counts times spacing as extent, its origin, spacing and direction. The file must pass the
     *  checks of image files before its header is read. Throws itk::ImageFileReaderException when
     *  nothing exists at the path or no image reader takes the file, orv::core::ExceptionObject
     *  naming the file when the checks refuse it, and DimRepresentationException for another
     *  dimension than D. */
    template <unsigned int VDimensions>
    typename FieldRepresentationDescriptor<VDimensions>::Pointer createFieldRepresentationOfMetaImageFile(const std::string &path);

    extern template FieldRepresentationDescriptor<2>::Pointer createFieldRepresentationOfMetaImageFile<2>(const std::string &);
    extern template FieldRepresentationDescriptor<3>::Pointer createFieldRepresentationOfMetaImageFile<3>(const std::string &);
  } // namespace core
} // namespace orv

#endif
