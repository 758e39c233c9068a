/*
 * Checks how an image's layout, voxel memory, accessors, geometry and requested region depend on
 * each other. An image gets its layout first, usually through MakeImage; its memory then comes
 * from the first access or from a buffer handed to it, and the tests reach the voxels through
 * accessors whose lifetime is part of what is checked. Several tests open an accessor in a block
 * of its own, so that it is closed before the next step. The rest covers pixel types, the
 * exception stream and the property list.
 */
#include <itkImage.h>

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace
{
  // The default voxel type has 4 bytes, which is the last factor in the byte counts expected
  // below.
  vexo::PixelType FloatType() { return vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::SCALAR, 1); }

  // The number of entries in dims becomes the image's dimension: {4, 3} is 2-D, while {4, 3, 1} is
  // 3-D with equally many voxels. Only the layout is set, so even huge sizes can be passed.
  vexo::Image::Pointer MakeImage(std::vector<unsigned int> dims, vexo::PixelType type = FloatType())
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(dims.size()), dims.data());
    return image;
  }
} // namespace

TEST(VexoImage, LayoutPadsSizesAndBuildsUnitGeometry)
{
  auto image = MakeImage({4, 3});
  EXPECT_EQ(image->GetDimension(), 2u);
  const unsigned int *dims = image->GetDimensions();
  // Four sizes can be read even from a 2-D image, which is what makes dims + 4 a valid end; the
  // axes not given read as 1.
  EXPECT_EQ((std::vector<unsigned int>(dims, dims + 4)), (std::vector<unsigned int>{4, 3, 1, 1}));
  EXPECT_EQ(image->GetTimeSteps(), 1u);
  // 2-D images still carry three axes: unit spacing, zero origin, one slice.
  EXPECT_EQ(image->GetGeometry(0)->GetSpacing(), vexo::Vector3D(1.0));
  EXPECT_EQ(image->GetSlicedGeometry(0)->GetSlices(), 1u);
  EXPECT_EQ(image->GetByteSize(), 4u * 3u * 4u);

  auto volume4d = MakeImage({2, 2, 3, 5});
  EXPECT_EQ(volume4d->GetTimeSteps(), 5u);
  EXPECT_EQ(volume4d->GetSlicedGeometry(4)->GetSlices(), 3u);
  // One time step is 2 * 2 * 3 voxels of 4 bytes, so 48 bytes, and the five steps together take
  // 240.
  EXPECT_EQ(volume4d->GetVolumeByteSize(), 2u * 2u * 3u * 4u);
  EXPECT_EQ(volume4d->GetByteSize(), 5 * volume4d->GetVolumeByteSize());
}

TEST(VexoImage, SizesBeyondFourGigavoxelsUse64BitArithmetic)
{
  // 70000 x 70000 x 2 voxels of 8 bytes: 7.84e10 bytes, far beyond 32 bits; nothing is allocated.
  auto image = MakeImage({70000, 70000, 2}, vexo::MakePixelType(itk::IOComponentEnum::DOUBLE, itk::IOPixelEnum::SCALAR, 1));
  // Cut to 32 bits, this count would come out as 1210065408, so an intermediate product in
  // unsigned int would show here.
  EXPECT_EQ(image->GetNumberOfVoxelsPerVolume(), 9800000000ull);
  EXPECT_EQ(image->GetByteSize(), 78400000000ull);

  // The layout itself is accepted. The product of the sizes is close to 2^96, too much even for 64
  // bits, and is refused with an exception once the byte size is asked for.
  auto overflowing = MakeImage({4294967295u, 4294967295u, 4294967295u});
  EXPECT_THROW(overflowing->GetByteSize(), vexo::Exception);
}

TEST(VexoImage, MemoryIsZeroFilledOnFirstAccessAndCopiedVolumesLandInPlace)
{
  auto image = MakeImage({2, 2, 1, 2});
  {
    vexo::ImageReadAccessor read(image.GetPointer());
    const float *data = static_cast<const float *>(read.GetData());
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(data[i], 0.0f);
  }
  const float volume1[4] = {1, 2, 3, 4};
  // The arguments after the buffer are the time step and the channel, both counted from 0.
  image->CopyVolumeFromBuffer(volume1, 1, 0);
  // An accessor made for one volume starts at that volume's first voxel, so the comparison needs
  // no offset for time step 0.
  vexo::ImageReadAccessor read(image.GetPointer(), image->GetVolumeData(1, 0));
  EXPECT_EQ(0, std::memcmp(read.GetData(), volume1, sizeof volume1));
  // The image has time steps 0 and 1, so step 2 must throw.
  EXPECT_THROW(image->CopyVolumeFromBuffer(volume1, 2, 0), vexo::Exception);
}

TEST(VexoImage, AccessorsCountThemselvesAndNeverBlock)
{
  auto image = MakeImage({3, 3});
  // All three accessors are open at once on one thread. If one waited for another, the test would
  // hang here rather than fail.
  vexo::ImageWriteAccessor write(image);
  vexo::ImageReadAccessor read(image.GetPointer());
  vexo::ImageWriteAccessor secondWrite(image);
  EXPECT_EQ(image->GetWriteAccessCount(), 2);
  EXPECT_EQ(image->GetReadAccessCount(), 1);
  EXPECT_EQ(write.GetData(), read.GetData());
}

TEST(VexoImage, ReinitialisingKeepsIdentityWhileOpenAccessorsKeepTheirMemory)
{
  auto image = MakeImage({2, 2});
  vexo::Image *identity = image.GetPointer();
  // Held by pointer so that the test can close it at a chosen moment, after the image has got its
  // new layout.
  auto write = std::make_unique<vexo::ImageWriteAccessor>(image);
  static_cast<float *>(write->GetData())[0] = 7.0f;

  const unsigned int dims[3] = {5, 5, 5};
  image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 3, dims);
  EXPECT_EQ(image.GetPointer(), identity);
  EXPECT_EQ(image->GetDimension(2), 5u);
  // The old view still points into the old memory, which stays alive until the accessor goes.
  EXPECT_EQ(static_cast<float *>(write->GetData())[0], 7.0f);
  vexo::ImageReadAccessor read(image.GetPointer());
  // Both blocks are alive here, so different addresses prove different memory. Had the old block
  // been freed, its address could have been used again.
  EXPECT_NE(read.GetData(), write->GetData());
  write.reset();
  // Closing the accessor that held the old memory must leave no writer counted on the image.
  EXPECT_EQ(image->GetWriteAccessCount(), 0);
}

TEST(VexoImage, AdoptedReferencedAndCopiedBuffers)
{
  auto image = MakeImage({2, 3});
  // Adopted: freed with delete[] of its element type when the image lets go (checked by the sanitizers).
  float *adopted = new float[6]{1, 2, 3, 4, 5, 6};
  // The image takes this very array without copying it, so the test must not delete it.
  image->AdoptBuffer(adopted);
  {
    vexo::ImageReadAccessor read(image.GetPointer());
    EXPECT_EQ(read.GetData(), adopted);
  }

  // Referenced: never released by the image; the caller's array outlives it.
  std::vector<float> external(6, 2.5f);
  image->ImportBuffer(external.data(), vexo::Image::ReferenceMemory);
  {
    vexo::ImageWriteAccessor write(image);
    // Element 5 is the last of the 2 x 3 voxels. The image and the vector are the same memory, so
    // the vector must show the write.
    static_cast<float *>(write.GetData())[5] = -1.0f;
  }
  EXPECT_EQ(external[5], -1.0f);

  // The copy is made while external[0] is still 2.5; the 99 written to the vector afterwards must
  // not reach the image.
  image->ImportBuffer(external.data(), vexo::Image::CopyMemory);
  external[0] = 99.0f;
  vexo::ImageReadAccessor read(image.GetPointer());
  EXPECT_EQ(static_cast<const float *>(read.GetData())[0], 2.5f);
  // ImportBuffer refuses to take ownership of the memory; that goes through AdoptBuffer, as above.
  EXPECT_THROW(image->ImportBuffer(external.data(), vexo::Image::ManageMemory), vexo::Exception);

  // Too small for the layout, which needs 2 * 3 * 4 = 24 bytes, so SetBuffer must refuse it.
  auto small = vexo::ImageBuffer::Allocate(4);
  EXPECT_THROW(image->SetBuffer(small), vexo::Exception);
}

TEST(VexoImage, CloneIsDeepAndKeepsPixelTypeAndGeometry)
{
  auto image = MakeImage({2, 2, 2}, vexo::MakePixelType(itk::IOComponentEnum::USHORT, itk::IOPixelEnum::SCALAR, 1));
  image->GetGeometry(0)->SetSpacing(vexo::Vector3D(0.5));
  {
    vexo::ImageWriteAccessor write(image);
    auto *data = static_cast<unsigned short *>(write.GetData());
    // Fills the voxels with 1 to 8, so voxel 0 of the original is 1.
    std::iota(data, data + 8, 1);
  }
  auto copy = image->Clone();
  EXPECT_EQ(copy->GetPixelType(0), image->GetPixelType(0));
  EXPECT_EQ(copy->GetGeometry(0)->GetSpacing(), vexo::Vector3D(0.5));
  {
    vexo::ImageWriteAccessor write(copy);
    static_cast<unsigned short *>(write.GetData())[0] = 100;
  }
  // The changes go into the copy and the checks read the original: its voxel 0 must still be 1,
  // not 100, and its spacing 0.5, not 2.
  copy->GetGeometry(0)->SetSpacing(vexo::Vector3D(2.0));
  vexo::ImageReadAccessor read(image.GetPointer());
  EXPECT_EQ(static_cast<const unsigned short *>(read.GetData())[0], 1);
  EXPECT_EQ(image->GetGeometry(0)->GetSpacing(), vexo::Vector3D(0.5));
}

TEST(VexoImage, ZeroSizedImageHasNoMemory)
{
  // One axis of size 0 makes the whole image 0 voxels. Opening an accessor on it is allowed, but
  // the pointer it gives is null and must not be dereferenced.
  auto image = MakeImage({0, 4});
  vexo::ImageReadAccessor read(image.GetPointer());
  EXPECT_EQ(read.GetData(), nullptr);
}

TEST(VexoPixelType, EqualityAndNames)
{
  auto a = vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 1);
  // 8 is the size of long on 64-bit Linux and macOS.
  EXPECT_EQ(a.GetBytesPerComponent(), 8u);
  EXPECT_EQ(a.GetPixelTypeAsString(), "scalar (long)");
  // Each of these two types differs from the first in one property, the pixel kind or the number
  // of components, and either is enough to make them unequal.
  EXPECT_NE(a, vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::VECTOR, 1));
  EXPECT_NE(a, vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 3));
  EXPECT_EQ(vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::VECTOR, 3).GetPixelTypeAsString(), "vector (float) x3");
}

TEST(VexoException, StreamsIntoTheDescriptionAndWhatGivesIt)
{
  try
  {
    // The exception must leave only after the whole chain has been streamed, since all four pieces
    // are expected in its text.
    vexoThrow() << "cannot read " << std::string("a.nrrd") << ": " << 42u;
    FAIL();
  }
  catch (const std::exception &e)
  {
    EXPECT_STREQ(e.what(), "cannot read a.nrrd: 42");
  }
}

TEST(VexoImage, EmptyUntilInitialisedAndNamesItsClasses)
{
  auto image = vexo::Image::New();
  EXPECT_TRUE(image->IsEmpty());
  const unsigned int dims[2] = {2, 2};
  image->InitializeLayout(FloatType(), 2, dims);
  // The layout alone ends the empty state; no voxel has been accessed yet.
  EXPECT_FALSE(image->IsEmpty());
  EXPECT_EQ(image->GetClassHierarchy(), (std::vector<std::string>{"Image", "BaseData"}));
}

TEST(VexoImage, VoxelTimeMovesWithEveryWriteAndIsReliableOnlyForOwnMemoryWithoutOpenWriters)
{
  auto image = MakeImage({2, 2});
  const float volume[4] = {1, 2, 3, 4};
  image->CopyVolumeFromBuffer(volume);
  itk::ModifiedTimeType before = image->GetVoxelTime();
  EXPECT_TRUE(image->IsVoxelTimeReliable());

  // Reading changes nothing.
  {
    vexo::ImageReadAccessor read(image.GetPointer());
    EXPECT_TRUE(image->IsVoxelTimeReliable());
  }
  EXPECT_EQ(image->GetVoxelTime(), before);

  // An open writer makes the time unreliable; opening and closing both move it.
  {
    vexo::ImageWriteAccessor write(image);
    EXPECT_FALSE(image->IsVoxelTimeReliable());
    EXPECT_GT(image->GetVoxelTime(), before);
    // Taken while the writer is still open, so the check after the block shows that closing it
    // moves the time once more.
    before = image->GetVoxelTime();
  }
  EXPECT_GT(image->GetVoxelTime(), before);
  EXPECT_TRUE(image->IsVoxelTimeReliable());

  before = image->GetVoxelTime();
  image->CopyVolumeFromBuffer(volume);
  EXPECT_GT(image->GetVoxelTime(), before);

  // A second image sharing the memory: writes through it move the first image's time too.
  auto sharing = MakeImage({2, 2});
  // Both images now hold one buffer. A writer opened on the second therefore makes the first
  // unreliable too, although none was opened on the first itself.
  sharing->SetBuffer(image->GetChannelData()->GetBuffer());
  before = image->GetVoxelTime();
  {
    vexo::ImageWriteAccessor write(sharing);
    EXPECT_FALSE(image->IsVoxelTimeReliable());
  }
  EXPECT_GT(image->GetVoxelTime(), before);

  // Memory that someone else owns may change behind the image's back.
  std::vector<float> external(4, 1.0f);
  image->ImportBuffer(external.data(), vexo::Image::ReferenceMemory);
  EXPECT_FALSE(image->IsVoxelTimeReliable());
  // Adopted memory counts as unreliable as well, although the image frees it; the private copy
  // made by CopyMemory below is reliable again.
  image->AdoptBuffer(new float[4]{});
  EXPECT_FALSE(image->IsVoxelTimeReliable());
  image->ImportBuffer(external.data(), vexo::Image::CopyMemory);
  EXPECT_TRUE(image->IsVoxelTimeReliable());
}

TEST(VexoImage, InitialisesFromAPixelTypeAndACopyOfATimeGeometry)
{
  auto volume = MakeImage({4, 3, 2});
  volume->GetGeometry(0)->SetSpacing(vexo::Vector3D(0.5));
  auto copy = vexo::Image::New();
  const auto shortType = vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1);
  // The sizes and the spacing come from the time geometry and the voxel type from the argument, so
  // a float volume gives a short image of the same shape.
  copy->Initialize(shortType, *volume->GetTimeGeometry());
  EXPECT_EQ(copy->GetPixelType(0), shortType);
  EXPECT_EQ(copy->GetDimension(), 3u);
  EXPECT_EQ((std::vector<unsigned int>(copy->GetDimensions(), copy->GetDimensions() + 4)), (std::vector<unsigned int>{4, 3, 2, 1}));
  EXPECT_EQ(copy->GetGeometry(0)->GetSpacing(), vexo::Vector3D(0.5));
  EXPECT_NE(copy->GetTimeGeometry(), volume->GetTimeGeometry());

  // One slice reads as 2-D unless a dimension is asked for; more time steps make a 4-D image.
  auto slab = MakeImage({4, 3, 1});
  copy->Initialize(FloatType(), *slab->GetTimeGeometry());
  EXPECT_EQ(copy->GetDimension(), 2u);
  // The fourth argument asks for a number of time steps, with -1 for no such request, and the
  // fifth for a dimension.
  copy->Initialize(FloatType(), *slab->GetTimeGeometry(), 1, -1, 3);
  EXPECT_EQ(copy->GetDimension(), 3u);
  // The 5 replaces the single time step of the slab's geometry, and the image becomes 4-D without
  // a dimension being asked for.
  copy->Initialize(FloatType(), *slab->GetTimeGeometry(), 1, 5);
  EXPECT_EQ(copy->GetDimension(), 4u);
  EXPECT_EQ(copy->GetTimeSteps(), 5u);
}

TEST(VexoImage, PropertyListIsSharedWhenSetAndNeverNull)
{
  auto image = MakeImage({2, 2});
  auto list = vexo::PropertyList::New();
  list->SetStringProperty("name", "T1");
  const auto before = image->GetMTime();
  image->SetPropertyList(list);
  // The image keeps the list object itself, not a copy, so later changes to the list are seen
  // through the image.
  EXPECT_EQ(image->GetPropertyList(), list);
  EXPECT_GT(image->GetMTime(), before);
  // Null takes the earlier list away and leaves an empty one in its place, so callers can use the
  // result without a null check.
  image->SetPropertyList(nullptr);
  ASSERT_NE(image->GetPropertyList(), nullptr);
  EXPECT_TRUE(image->GetPropertyList()->IsEmpty());
}

TEST(VexoImage, RegionsHaveFiveAxesAndANewLayoutRequestsTheWholeImage)
{
  using Region = vexo::SlicedData::RegionType;
  auto fresh = vexo::Image::New();
  EXPECT_EQ(0u, fresh->GetRequestedRegion().GetNumberOfPixels());
  EXPECT_TRUE(fresh->VerifyRequestedRegion()); // nothing asked of nothing

  const unsigned int dims[4] = {4, 3, 2, 5};
  auto image = vexo::Image::New();
  // The last argument is the number of channels, which becomes the fifth axis of the regions.
  image->InitializeLayout(FloatType(), 4, dims, 2);
  // x, y, slice, time step, channel.
  const Region whole(Region::SizeType{{4, 3, 2, 5, 2}});
  EXPECT_EQ(whole, image->GetLargestPossibleRegion());
  EXPECT_EQ(whole, image->GetRequestedRegion());
  // A 2-D image has one slice, one time step and, here, one channel.
  EXPECT_EQ(Region(Region::SizeType{{4, 3, 1, 1, 1}}), MakeImage({4, 3})->GetLargestPossibleRegion());

  struct Case
  {
    const char *name;
    Region request;
    bool inside;
  };
  // A request is inside when index + size stays within the size of the whole image on each axis
  // and no index is negative. Starting at column 1 with 4 columns ends at 5, past the 4 there are;
  // channel 2 is outside because the two channels are 0 and 1.
  const Case cases[] = {
    {"a corner voxel", Region(Region::IndexType{{3, 2, 1, 4, 1}}, Region::SizeType{{1, 1, 1, 1, 1}}), true},
    {"one slice of one time step", Region(Region::IndexType{{0, 0, 1, 2, 0}}, Region::SizeType{{4, 3, 1, 1, 2}}), true},
    {"one column past x", Region(Region::IndexType{{1, 0, 0, 0, 0}}, Region::SizeType{{4, 3, 2, 5, 2}}), false},
    {"a third channel", Region(Region::IndexType{{0, 0, 0, 0, 2}}, Region::SizeType{{1, 1, 1, 1, 1}}), false},
    {"a negative time step", Region(Region::IndexType{{0, 0, 0, -1, 0}}, Region::SizeType{{1, 1, 1, 1, 1}}), false},
  };
  for (const Case &c : cases)
  {
    // Setting a request does not check it; one that reaches outside is stored and reported by the
    // two calls below, which answer in opposite senses.
    image->SetRequestedRegion(c.request);
    EXPECT_EQ(c.inside, image->VerifyRequestedRegion()) << c.name;
    EXPECT_EQ(!c.inside, image->RequestedRegionIsOutsideOfTheBufferedRegion()) << c.name;
  }

  // Another sliced data passes its request on; other data objects leave it.
  auto other = vexo::Image::New();
  other->InitializeLayout(FloatType(), 4, dims, 2);
  // This request differs from the whole image that the other one asks for since its layout was
  // set, so the check below can tell that it was passed on.
  image->SetRequestedRegion(cases[1].request);
  other->SetRequestedRegion(static_cast<const itk::DataObject *>(image.GetPointer()));
  EXPECT_EQ(cases[1].request, other->GetRequestedRegion());
  // The cast selects the overload for general data objects. An itk::Image is not sliced data, so
  // the request received before must stay.
  other->SetRequestedRegion(static_cast<const itk::DataObject *>(itk::Image<float, 3>::New().GetPointer()));
  EXPECT_EQ(cases[1].request, other->GetRequestedRegion());
  other->SetRequestedRegionToLargestPossibleRegion();
  EXPECT_EQ(whole, other->GetRequestedRegion());

  // A request is made for one layout: a new layout asks for all of it again.
  const unsigned int smaller[2] = {2, 2};
  // The image still holds the request for slice 1 of time step 2, which does not exist in a 2 x 2
  // layout. If it were kept, the verification below would fail.
  image->InitializeLayout(FloatType(), 2, smaller);
  EXPECT_EQ(Region(Region::SizeType{{2, 2, 1, 1, 1}}), image->GetRequestedRegion());
  EXPECT_TRUE(image->VerifyRequestedRegion());
}
