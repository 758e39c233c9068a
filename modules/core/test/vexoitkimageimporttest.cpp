/*
 * Checks vexo::ITKImageImport, a pipeline source that presents an ITK image as a toolkit image on
 * the same memory. An image goes in with SetInput, an optional geometry with SetGeometry, and
 * Update fills the output; ImportItkImageByReference does this in one call. The tests follow the
 * shared buffer through its life: writes seen from both sides, the caller letting go, and the
 * output being detached. They also cover how modification times, requested regions, a missing
 * input and class names behave.
 */
#include "vexoitkimageimport.h"

#include <itkProcessObject.h>

#include <numeric>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "vexoimageaccessor.h"

namespace
{
  using VolumeType = itk::Image<unsigned short, 3>;
  using SliceType = itk::Image<double, 2>;
  using VolumeImport = vexo::ITKImageImport<VolumeType>;
  using SliceImport = vexo::ITKImageImport<SliceType>;

  // The region has five axes for both types, whatever the dimension of the ITK image.
  static_assert(VolumeImport::InputImageDimension == 3 && SliceImport::InputImageDimension == 2);
  static_assert(VolumeImport::RegionDimension == 5 && SliceImport::RegionDimension == 5);

  /** An ITK image of the given sizes holding 0, 1, 2, ... in buffer order, with a geometry of its
   *  own: spacing 0.5, 0.6, 2.0, origin 10, 20, 30, the first two axes swapped. */
  template <typename ImageType>
  typename ImageType::Pointer MakeItkImage(const typename ImageType::SizeType &size)
  {
    constexpr unsigned int D = ImageType::ImageDimension;
    auto image = ImageType::New();
    image->SetRegions(typename ImageType::RegionType(size));
    image->Allocate();
    const auto n = image->GetLargestPossibleRegion().GetNumberOfPixels();
    // Voxel values equal buffer offsets, so an index can be turned into the expected value by
    // hand.
    std::iota(image->GetBufferPointer(), image->GetBufferPointer() + n, typename ImageType::PixelType(0));
    typename ImageType::SpacingType spacing;
    typename ImageType::PointType origin;
    typename ImageType::DirectionType direction;
    direction.Fill(0.0);
    // Three spacings are given, and the swap below needs two axes, so the helper is for 2-D and
    // 3-D images.
    const double spacings[3] = {0.5, 0.6, 2.0};
    for (unsigned int i = 0; i < D; ++i)
    {
      spacing[i] = spacings[i];
      origin[i] = 10.0 * (i + 1);
      direction[i][i] = 1.0;
    }
    // Turns the identity into a swap of the first two axes. The diagonal has to be cleared as
    // well, or the matrix would have two equal columns, a singular direction that ITK refuses.
    direction[0][0] = direction[1][1] = 0.0;
    direction[0][1] = direction[1][0] = 1.0;
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->SetDirection(direction);
    return image;
  }

  // T must be the image's real pixel type, as the cast is unchecked. The accessor ends on return,
  // so the pointer is good only while the image keeps this buffer.
  template <typename T>
  const T *VoxelsOf(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    return static_cast<const T *>(access.GetData());
  }

  TEST(ITKImageImport, OutputSharesTheBufferAndTakesTheItkGeometry)
  {
    auto volume = MakeItkImage<VolumeType>({{4, 5, 6}});
    vexo::Image::Pointer image = vexo::ImportItkImageByReference(volume.GetPointer());

    ASSERT_EQ(3u, image->GetDimension());
    EXPECT_EQ((std::vector<unsigned int>{4, 5, 6}), std::vector<unsigned int>(image->GetDimensions(), image->GetDimensions() + 3));
    EXPECT_EQ(vexo::ScalarPixelTypeOf<unsigned short>(), image->GetPixelType());
    EXPECT_EQ(1u, image->GetNumberOfChannels());
    const vexo::BaseGeometry *geometry = image->GetGeometry();
    EXPECT_EQ(vexo::Point3D(std::array<double, 3>{10, 20, 30}.data()), geometry->GetOrigin());
    const vexo::Vector3D spacing = geometry->GetSpacing();
    EXPECT_DOUBLE_EQ(0.5, spacing[0]);
    EXPECT_DOUBLE_EQ(0.6, spacing[1]);
    EXPECT_DOUBLE_EQ(2.0, spacing[2]);
    // The geometry's direction comes without the spacing, so its entries are 1 and 0 and not 0.6
    // or 0.5.
    const auto direction = geometry->GetDirection();
    EXPECT_DOUBLE_EQ(1.0, direction[0][1]);
    EXPECT_DOUBLE_EQ(1.0, direction[1][0]);
    EXPECT_DOUBLE_EQ(0.0, direction[0][0]);

    // No copy: the very same memory, so a voxel written through ITK afterwards reads back.
    EXPECT_EQ(static_cast<const void *>(volume->GetBufferPointer()), VoxelsOf<unsigned short>(image));
    const VolumeType::IndexType voxel = {{3, 2, 1}};
    // Voxel (3, 2, 1) in a 4x5x6 volume is at 3 + 4*(2 + 5*1) = 31 and so holds 31 until the write
    // below.
    EXPECT_EQ(3 + 4 * (2 + 5 * 1), VoxelsOf<unsigned short>(image)[3 + 4 * (2 + 5 * 1)]);
    volume->SetPixel(voxel, 999);
    EXPECT_EQ(999, VoxelsOf<unsigned short>(image)[3 + 4 * (2 + 5 * 1)]);
  }

  TEST(ITKImageImport, OutputKeepsTheItkMemoryAliveWhenTheCallerLetsGo)
  {
    auto slice = MakeItkImage<SliceType>({{3, 2}});
    vexo::Image::Pointer image = vexo::ImportItkImageByReference(slice.GetPointer());
    // The address is noted while the slice still exists, for the comparison after it has been
    // dropped.
    const double *shared = slice->GetBufferPointer();
    slice = nullptr;
    // The output's buffer holds the pixel container: the memory is still there (the sanitizer
    // build would see a read of freed memory otherwise).
    ASSERT_EQ(shared, VoxelsOf<double>(image));
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4, 5}), std::vector<double>(VoxelsOf<double>(image), VoxelsOf<double>(image) + 6));
    EXPECT_FALSE(image->IsVoxelTimeReliable()); // ITK may still write that memory
  }

  TEST(ITKImageImport, StoredGeometryIsACloneAndEverySetMarksTheImporterModified)
  {
    auto volume = MakeItkImage<VolumeType>({{2, 2, 2}});
    auto importer = VolumeImport::New();
    importer->SetInput(volume);

    auto geometry = vexo::BaseGeometry::New();
    vexo::Point3D origin;
    origin.Fill(-7.0);
    geometry->SetOrigin(origin);
    importer->SetGeometry(geometry);
    importer->Update();
    vexo::Image::Pointer image = importer->GetOutput();
    EXPECT_EQ(origin, image->GetGeometry()->GetOrigin());
    // The output doesn't hold the caller's geometry object either, so changing one leaves the
    // other alone.
    EXPECT_NE(geometry.GetPointer(), image->GetGeometry());

    // The caller's object changes afterwards: the importer holds a clone, so a new update is unaffected.
    vexo::Point3D moved;
    moved.Fill(5.0);
    geometry->SetOrigin(moved);
    const itk::ModifiedTimeType beforeSameGeometry = importer->GetMTime();
    importer->SetGeometry(geometry);
    // The same pointer as before still counts as a change: its content may differ, as it does here
    // with the origin moved from -7 to 5.
    EXPECT_GT(importer->GetMTime(), beforeSameGeometry);
    // Set back to -7 after the call. The update must still give 5, the value at the time of
    // SetGeometry; an importer that kept the pointer would give -7.
    geometry->SetOrigin(origin);
    importer->Update();
    // image is the output obtained earlier; the update refills that same object.
    EXPECT_EQ(moved, image->GetGeometry()->GetOrigin());

    // Null drops the stored geometry, also when there is none, and still marks the importer.
    const itk::ModifiedTimeType beforeNull = importer->GetMTime();
    importer->SetGeometry(nullptr);
    EXPECT_GT(importer->GetMTime(), beforeNull);
    const itk::ModifiedTimeType beforeSecondNull = importer->GetMTime();
    importer->SetGeometry(nullptr);
    EXPECT_GT(importer->GetMTime(), beforeSecondNull);
    importer->Update();
    // With no stored geometry left, the origin of the ITK image applies again.
    EXPECT_EQ(vexo::Point3D(std::array<double, 3>{10, 20, 30}.data()), image->GetGeometry()->GetOrigin());
  }

  /** The input's request after the output asks for index (1, 2, 3, 0, 0) and size (4, 5, 6, 1, 1). */
  template <typename ImageType>
  typename ImageType::RegionType PropagatedRequest()
  {
    typename ImageType::SizeType size;
    // Ten voxels along an axis leave room for the request made below: on the third axis it covers
    // 3 to 8.
    size.Fill(10);
    auto itkImage = MakeItkImage<ImageType>(size);
    auto importer = vexo::ITKImageImport<ImageType>::New();
    importer->SetInput(itkImage);
    // The update comes first, so that the output knows its regions before a part of it is
    // requested.
    importer->Update();
    EXPECT_EQ(itkImage->GetLargestPossibleRegion(), itkImage->GetRequestedRegion()); // the whole image first
    vexo::Image *output = importer->GetOutput();
    // The request has five axes; the last two ask for index 0 and size 1.
    output->SetRequestedRegion(vexo::SlicedData::RegionType({{1, 2, 3, 0, 0}}, {{4, 5, 6, 1, 1}}));
    // Passes the request up to the input without running the import again.
    importer->PropagateRequestedRegion(output);
    return itkImage->GetRequestedRegion();
  }

  TEST(ITKImageImport, TheOutputRequestReachesTheInputInItsFirstAxes)
  {
    // The volume takes the first three axes of the request and the slice below the first two; the
    // rest is dropped.
    EXPECT_EQ(VolumeType::RegionType({{1, 2, 3}}, {{4, 5, 6}}), PropagatedRequest<VolumeType>());
    EXPECT_EQ(SliceType::RegionType({{1, 2}}, {{4, 5}}), PropagatedRequest<SliceType>());
  }

  TEST(ITKImageImport, DetachingOutputZeroCopiesOtherChangesDoNot)
  {
    auto volume = MakeItkImage<VolumeType>({{3, 2, 2}});
    auto importer = VolumeImport::New();
    importer->SetInput(volume);
    importer->Update();
    // Holds the output, so that it lives on after the importer has let go of it.
    vexo::Image::Pointer first = importer->GetOutput();

    // Another index, attached or detached, leaves output 0 on the ITK memory.
    importer->SetNthOutput(1, vexo::Image::New());
    importer->SetNthOutput(1, nullptr);
    EXPECT_EQ(static_cast<const void *>(volume->GetBufferPointer()), VoxelsOf<unsigned short>(first));

    // From here on nothing ties the image to the importer, so it must stop relying on ITK's memory
    // and take a copy.
    importer->SetNthOutput(0, nullptr);
    const unsigned short *own = VoxelsOf<unsigned short>(first);
    EXPECT_NE(volume->GetBufferPointer(), own);
    EXPECT_EQ((std::vector<unsigned short>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), std::vector<unsigned short>(own, own + 12));
    EXPECT_TRUE(first->IsVoxelTimeReliable()); // its own memory now
    // Overwrites the ITK buffer: a shared image would now read 7 instead of the 0 expected below.
    volume->FillBuffer(7);
    EXPECT_EQ(0, VoxelsOf<unsigned short>(first)[0]);

    // A new output attached in its place shares the memory again at the next update.
    importer->SetNthOutput(0, vexo::Image::New());
    importer->Update();
    EXPECT_EQ(static_cast<const void *>(volume->GetBufferPointer()), VoxelsOf<unsigned short>(importer->GetOutput()));
  }

  TEST(ITKImageImport, UpdateWithoutAnInputFailsInTheRequiredInputCheck)
  {
    auto importer = SliceImport::New();
    try
    {
      importer->Update();
      FAIL() << "no exception";
    }
    catch (const itk::ExceptionObject &error)
    {
      // Searches for a part of ITK's message, which leaves the wording around it free. The part
      // shows that the required-input check stopped the update, not a later access to a missing
      // image.
      EXPECT_NE(std::string::npos, std::string(error.GetDescription()).find("is required but not set")) << error.GetDescription();
    }
  }

  TEST(ITKImageImport, NamesItsClassAndItsBases)
  {
    auto importer = SliceImport::New();
    EXPECT_STREQ("ITKImageImport", importer->GetNameOfClass());
    EXPECT_STREQ("ITKImageImport", SliceImport::GetStaticNameOfClass());
    // The name has no template argument in it, so importers for different image types report the
    // same one.
    EXPECT_STREQ("ITKImageImport", VolumeImport::New()->GetNameOfClass());
    // The list runs from the class itself to its furthest base. The ITK classes appear under their
    // typeid names, which depend on the compiler, so they are asked for here and not written out.
    EXPECT_EQ((std::vector<std::string>{"ITKImageImport",
                                        "ImageSource",
                                        "BaseDataSource",
                                        typeid(itk::ProcessObject).name(),
                                        typeid(itk::Object).name(),
                                        typeid(itk::LightObject).name()}),
              importer->GetClassHierarchy());
    itk::LightObject::Pointer another = importer->CreateAnother();
    // CreateAnother returns a base class pointer; the cast shows that the new object is an
    // importer for the same image type.
    EXPECT_NE(nullptr, dynamic_cast<SliceImport *>(another.GetPointer()));
    // The new object holds no reference to the one that created it.
    EXPECT_EQ(1, importer->GetReferenceCount());
  }
} // namespace
