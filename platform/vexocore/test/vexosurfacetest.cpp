/*
 * Checks surfaces on their way through files and into images. Meshes built in memory are saved,
 * loaded and compared; a table of broken texts is loaded and must be refused with the path and a
 * reason; and boxes are cut into reference images, whose voxels are then compared one by one. Box
 * supplies the meshes, and EveryKindOfCell extends it with the other cell kinds and attributes.
 * The constants and helper functions above the table of refused files are used to build it, so
 * they have to stay ahead of it.
 */
#include "vexoiotesthelpers.h"

#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexosurface.h"
#include "vexosurfacetoimagefilter.h"

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkFieldData.h>
#include <vtkPointData.h>
#include <vtkCellData.h>
#include <vtkPoints.h>
#include <vtkPolyDataWriter.h>

#include <gmock/gmock.h>

#include <cstring>
#include <limits>
#include <vector>

using ::testing::HasSubstr;

namespace
{
  using SurfaceFileTest = vexo_io_test::TemporaryFolderTest;

  /** The closed box [x0, x1] x [y0, y1] x [z0, z1] as six quadrilaterals. */
  vtkSmartPointer<vtkPolyData> Box(double x0, double x1, double y0, double y1, double z0, double z1)
  {
    // The bits of the point number choose the corner: bit 0 picks x, bit 1 y and bit 2 z. Point 5,
    // binary 101, is (x1, y0, z1).
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int k = 0; k < 8; ++k)
      points->InsertNextPoint(k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? z1 : z0);
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    // The corners of each face run counter-clockwise seen from outside, so the normals point
    // outwards. The face 0, 2, 3, 1 goes first along y and then along x, which gives a normal
    // along -z.
    const vtkIdType faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &face : faces)
      polys->InsertNextCell(4, face);
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
  }

  /** A mesh of each cell kind with point and cell attributes and field data. */
  vtkSmartPointer<vtkPolyData> EveryKindOfCell()
  {
    // One vertex, one line, six polygons and one strip make nine cells, which VTK numbers in this
    // order of kinds. The strip is therefore cell 8.
    vtkSmartPointer<vtkPolyData> mesh = Box(0, 1, 0, 2, 0, 3);
    auto verts = vtkSmartPointer<vtkCellArray>::New();
    verts->InsertNextCell({7});
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    lines->InsertNextCell({0, 7, 3});
    auto strips = vtkSmartPointer<vtkCellArray>::New();
    strips->InsertNextCell({0, 1, 2, 3});
    mesh->SetVerts(verts);
    mesh->SetLines(lines);
    mesh->SetStrips(strips);
    auto normals = vtkSmartPointer<vtkFloatArray>::New();
    normals->SetNumberOfComponents(3);
    normals->SetName("Normals");
    // Odd points get +z and even points -z, so a normal that ends up at a neighbouring point can
    // be told apart.
    for (vtkIdType p = 0; p < 8; ++p)
      normals->InsertNextTuple3(0, 0, p % 2 ? 1 : -1);
    mesh->GetPointData()->SetNormals(normals);
    auto scalars = vtkSmartPointer<vtkIntArray>::New();
    scalars->SetName("labels");
    // Runs after the cells have been set, because the number of labels follows the number of
    // cells: 0, 10, ... 80 for nine cells. The label gives away the cell it belongs to.
    for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c)
      scalars->InsertNextValue(static_cast<int>(c * 10));
    mesh->GetCellData()->SetScalars(scalars);
    auto field = vtkSmartPointer<vtkDoubleArray>::New();
    field->SetName("weights");
    field->SetNumberOfComponents(2);
    // 1e-300 is below the range of a float, so this array needs its double type.
    field->InsertNextTuple2(0.25, 1e-300);
    mesh->GetFieldData()->AddArray(field);
    return mesh;
  }

  // Flattens the points to x, y, z after each other, so that two meshes compare as plain vectors,
  // including the order of their points.
  std::vector<double> PointsOf(vtkPolyData *mesh)
  {
    std::vector<double> values;
    for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p)
      for (int c = 0; c < 3; ++c)
        values.push_back(mesh->GetPoint(p)[c]);
    return values;
  }

  std::vector<vtkIdType> CellsOf(vtkCellArray *cells)
  {
    std::vector<vtkIdType> ids;
    // The traversal position is kept in the array itself, so it has to be reset before the loop.
    cells->InitTraversal();
    vtkIdType count = 0;
    const vtkIdType *points = nullptr;
    while (cells->GetNextCell(count, points))
    {
      ids.push_back(count);
      ids.insert(ids.end(), points, points + count);
    }
    return ids;
  }

  // Compares coordinates exactly, without a tolerance. That holds for the meshes passed in because
  // their coordinates are small whole numbers, which text and float keep unchanged.
  void ExpectSameMesh(vtkPolyData *a, vtkPolyData *b)
  {
    EXPECT_EQ(PointsOf(a), PointsOf(b));
    EXPECT_EQ(CellsOf(a->GetVerts()), CellsOf(b->GetVerts()));
    EXPECT_EQ(CellsOf(a->GetLines()), CellsOf(b->GetLines()));
    EXPECT_EQ(CellsOf(a->GetPolys()), CellsOf(b->GetPolys()));
    EXPECT_EQ(CellsOf(a->GetStrips()), CellsOf(b->GetStrips()));
  }

  TEST_F(SurfaceFileTest, ARoundTripKeepsPointsCellsAndAttributes)
  {
    auto surface = vexo::Surface::New();
    surface->SetVtkPolyData(EveryKindOfCell());
    vexo::IOUtil::Save(surface, PathOf("mesh.vtk"));
    auto loaded = vexo::IOUtil::Load<vexo::Surface>(PathOf("mesh.vtk"));
    ASSERT_TRUE(loaded.IsNotNull());
    vtkPolyData *mesh = loaded->GetVtkPolyData();
    ExpectSameMesh(mesh, surface->GetVtkPolyData());
    ASSERT_NE(mesh->GetPointData()->GetNormals(), nullptr);
    // Point 3 is odd, so the z component of its normal is +1.
    EXPECT_EQ(mesh->GetPointData()->GetNormals()->GetComponent(3, 2), 1.0);
    ASSERT_NE(mesh->GetCellData()->GetScalars(), nullptr);
    // Cell 8 is the strip, the last of the nine, and its label is 8 * 10. A lost or reordered kind
    // of cell would move it.
    EXPECT_EQ(mesh->GetCellData()->GetScalars()->GetComponent(8, 0), 80.0);
    // Saving must leave the target alone in the folder, with no temporary file beside it.
    EXPECT_EQ(Entries(), std::vector<std::string>{"mesh.vtk"});
  }

  // A new surface has no mesh, yet saving it has to produce a file that can be loaded. The loaded
  // surface has a mesh object without cells and still counts as empty.
  TEST_F(SurfaceFileTest, AnEmptySurfaceIsWrittenAndReadBack)
  {
    vexo::IOUtil::Save(vexo::Surface::New(), PathOf("empty.vtk"));
    auto loaded = vexo::IOUtil::Load<vexo::Surface>(PathOf("empty.vtk"));
    ASSERT_TRUE(loaded.IsNotNull());
    EXPECT_TRUE(loaded->IsEmpty());
    EXPECT_EQ(loaded->GetVtkPolyData()->GetNumberOfCells(), 0);
  }

  // Files as VTK writes them in both layouts and both encodings, attributes and all, pass the check
  // that runs before VTK reads them.
  TEST_F(SurfaceFileTest, ReadsFilesOfEveryLayoutAndEncodingThatVtkWrites)
  {
    // Uses the mesh with all four cell kinds and its attributes, so the check before reading meets
    // the sections for points, cells, attributes and field data in each combination.
    vtkSmartPointer<vtkPolyData> mesh = EveryKindOfCell();
    mesh->GetPointData()->GetNormals()->GetRange(); // VTK then writes the range as metadata
    for (const int version : {vtkPolyDataWriter::VTK_LEGACY_READER_VERSION_4_2, vtkPolyDataWriter::VTK_LEGACY_READER_VERSION_5_1})
      for (const bool binary : {false, true})
      {
        // The version and encoding in the name give the four files different paths and show in the
        // failure text which one was not read.
        const std::string path = PathOf("v" + std::to_string(version) + (binary ? "binary" : "ascii") + ".vtk");
        auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
        writer->SetInputData(mesh);
        writer->SetFileVersion(version);
        binary ? writer->SetFileTypeToBinary() : writer->SetFileTypeToASCII();
        writer->SetFileName(path.c_str());
        ASSERT_EQ(writer->Write(), 1);
        auto loaded = vexo::IOUtil::Load<vexo::Surface>(path);
        ASSERT_TRUE(loaded.IsNotNull()) << path;
        EXPECT_EQ(CellsOf(loaded->GetVtkPolyData()->GetPolys()), CellsOf(mesh->GetPolys())) << path;
        EXPECT_EQ(CellsOf(loaded->GetVtkPolyData()->GetStrips()), CellsOf(mesh->GetStrips())) << path;
      }
  }

  // `name` becomes part of the test's name, so it has to be unique and made of letters and digits.
  // `reason` is a fragment that the error message must contain.
  struct RefusedCase
  {
    const char *name;
    std::string content;
    const char *reason;
  };

  // The 5.1 layout counts offsets and point ids: "POLYGONS 2 3" announces two offsets and three
  // ids, and the offsets 0 and 3 enclose one triangle. Both headers end where the points or
  // another section follow, so a case only adds its broken part.
  const std::string Ascii51 = "# vtk DataFile Version 5.1\nvtk output\nASCII\nDATASET POLYDATA\n";
  // The 4.2 layout counts cells and all the integers of the block: "POLYGONS 1 4" is one cell
  // stored as 3 0 1 2, its length followed by its points.
  const std::string Ascii42 = "# vtk DataFile Version 4.2\nvtk output\nASCII\nDATASET POLYDATA\n";
  // Three points, so the valid point ids are 0 to 2 and point attributes need three tuples.
  const std::string Triangle = "POINTS 3 float\n0 0 0 1 0 0 0 1 0\n";

  // In the binary case below it is value 4 counted from 0, the y of point 1, which is the point
  // the message has to name.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  /** Doubles as a binary legacy file holds them: big-endian. */
  std::string BigEndian(const std::vector<double> &values)
  {
    std::string bytes;
    for (const double value : values)
    {
      unsigned char raw[8];
      std::memcpy(raw, &value, 8);
      // Appends the bytes from last to first, which turns the order of a little-endian machine
      // into big-endian; 1.0 then starts with the bytes 3F F0.
      for (int k = 7; k >= 0; --k)
        bytes += static_cast<char>(raw[k]);
    }
    return bytes;
  }

  // Fills up with blanks to the given size. A text longer than `size` would be cut, so the size
  // must exceed the content.
  std::string Padded(std::string text, std::size_t size)
  {
    text.resize(size, ' ');
    return text;
  }

  // Each entry breaks one rule of the format. The huge counts have to be refused from the
  // declaration, before memory is reserved for them: a billion points are 3000000000 values in
  // text, and the binary case expects four times that number. Other entries contradict themselves:
  // "POLYGONS 2 4" promises two cells, but its four integers are used up by the first, and the
  // offsets 0 5 3 go backwards. The rest hold values, words or data sets that a surface cannot
  // have.
  const RefusedCase RefusedCases[] = {
    {"BillionPointsIn200Bytes", Padded(Ascii51 + "POINTS 1000000000 float\n0 0 0 1 0 0 0 1 0\n", 200), "declares 3000000000 values of points"},
    {"BillionPointsBinary", Padded("# vtk DataFile Version 5.1\nvtk output\nBINARY\nDATASET POLYDATA\nPOINTS 1000000000 float\n", 200),
     "declares 12000000000 values of points"},
    {"HugeOffsets", Ascii51 + Triangle + "POLYGONS 2000000000 3\nOFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 1 2\n", "polygons"},
    {"HugeLegacyCellBlock", Ascii42 + Triangle + "POLYGONS 1 4000000000\n3 0 1 2\n", "polygons"},
    {"LegacyCellLongerThanItsBlock", Ascii42 + Triangle + "POLYGONS 1 4\n100 0 1 2\n", "declares 100 points"},
    {"LegacyCellsShortOfTheirCount", Ascii42 + Triangle + "POLYGONS 2 4\n3 0 1 2\n", "do not fill their block"},
    {"CellOfAPointThatIsNotThere", Ascii51 + Triangle + "POLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 1 7\n",
     "name the point 7 of 3"},
    {"OffsetsOutOfOrder", Ascii51 + Triangle + "POLYGONS 3 3\nOFFSETS vtktypeint64\n0 5 3\nCONNECTIVITY vtktypeint64\n0 1 2\n",
     "offsets out of order"},
    {"NaNPoint", Ascii51 + "POINTS 3 float\n0 0 0 nan 0 0 0 1 0\n", "hold \"nan\", which is no finite number"},
    {"NaNPointBinary", "# vtk DataFile Version 5.1\nvtk output\nBINARY\nDATASET POLYDATA\nPOINTS 3 double\n" + BigEndian({0, 0, 0, 1, NaN, 0, 0, 1, 0}) + "\n",
     "the point 1 has a coordinate that is no finite number"},
    {"FractionalIdentifier", Ascii51 + Triangle + "POLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 1.5 2\n", "which is no integer"},
    {"FewerNormalsThanPoints", Ascii51 + Triangle + "POINT_DATA 2\nNORMALS n float\n0 0 1 0 0 1\n", "Number of points don't match"},
    {"HugeFieldArrayCount", Ascii51 + "FIELD f 900000000\n", "field arrays"},
    {"HugeFieldArray", Ascii51 + "FIELD f 1\nweights 100000 100000 double\n1 2\n", "a field array"},
    {"HugeAttributeTuples", Ascii51 + Triangle + "POINT_DATA 3000000000\n", "attribute tuples"},
    {"HugeMetadataVector", Ascii51 + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nMETADATA\nINFORMATION 1\nNAME L2_NORM_RANGE LOCATION vtkDataArray\nDATA 900000000 0 1\n\n",
     "metadata declare 900000000 values"},
    {"UnknownSection", Ascii51 + Triangle + "SPHERES 3\n", "section \"spheres\" is not known"},
    {"TextArray", Ascii51 + "POINTS 3 string\na b c d e f g h i\n", "data type \"string\" is not supported"},
    {"OverlongWord", Ascii51 + "POINTS 3 " + std::string(300, 'f') + "\n", "longer than 255"},
    {"ImageDataSet", "# vtk DataFile Version 5.1\nvtk output\nASCII\nDATASET STRUCTURED_POINTS\nDIMENSIONS 2 2 1\n",
     "\"structured_points\", not a surface"},
    {"NoVtkFile", "solid cube\nendsolid\n", "no legacy VTK file"},
    {"CutShort", Ascii51 + "POINTS 3 float\n0 0 0 1\n", "ends inside the values of points"},
  };

  // Joins the temporary folder with the parameter, since TEST_P needs a fixture that offers
  // GetParam().
  class RefusedSurfaceFileTest : public SurfaceFileTest, public ::testing::WithParamInterface<RefusedCase>
  {
  };

  TEST_P(RefusedSurfaceFileTest, IsRefusedWithTheFileAndTheReasonNamed)
  {
    const std::string path = PathOf("hostile.vtk");
    WriteText(path, GetParam().content);
    try
    {
      // The result is not used, as the call has to throw. An exception of another type would pass
      // the handler below and fail the test.
      vexo::IOUtil::Load(path);
      FAIL() << "loaded";
    }
    catch (const vexo::Exception &error)
    {
      // The path matters as much as the reason: a user who loads several files has to learn which
      // one was refused.
      EXPECT_THAT(error.what(), HasSubstr(path));
      EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
  }

  // Names each test after its entry instead of its index, so a failure points at the broken rule
  // and the entry can be run alone.
  INSTANTIATE_TEST_SUITE_P(Files, RefusedSurfaceFileTest, ::testing::ValuesIn(RefusedCases),
                           [](const auto &info) { return std::string(info.param.name); });

  // Setting the mesh of step 2 grows the surface from one step to three and leaves the earlier
  // steps without a mesh.
  TEST(SurfaceTest, HoldsOneMeshPerTimeStepAndClonesThemDeeply)
  {
    auto surface = vexo::Surface::New();
    EXPECT_EQ(surface->GetTimeSteps(), 1u);
    EXPECT_TRUE(surface->IsEmpty());
    surface->SetVtkPolyData(Box(0, 1, 0, 1, 0, 1), 2);
    EXPECT_EQ(surface->GetTimeSteps(), 3u);
    EXPECT_EQ(surface->GetVtkPolyData(0), nullptr);
    EXPECT_FALSE(surface->IsEmpty());
    auto copy = surface->Clone();
    ASSERT_NE(copy->GetVtkPolyData(2), nullptr);
    // Different pointers with the same content show a deep copy; a shared mesh would let a change
    // to the copy reach the original.
    EXPECT_NE(copy->GetVtkPolyData(2), surface->GetVtkPolyData(2));
    ExpectSameMesh(copy->GetVtkPolyData(2), surface->GetVtkPolyData(2));
  }

  TEST_F(SurfaceFileTest, ASurfaceOfSeveralTimeStepsIsNotWritten)
  {
    auto surface = vexo::Surface::New();
    // A mesh at step 1 makes two time steps, although step 0 has none. The refusal must come
    // without leaving a file behind.
    surface->SetVtkPolyData(Box(0, 1, 0, 1, 0, 1), 1);
    EXPECT_THROW(vexo::IOUtil::Save(surface, PathOf("twice.vtk")), vexo::Exception);
    EXPECT_TRUE(Entries().empty());
  }

  // ---- Voxelisation ---------------------------------------------------------------------------

  const vexo::PixelType FloatPixels = vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::SCALAR, 1);

  /** An image of `sizes` with voxel values 1, 2, 3, ... and the given index-to-world matrix. */
  vexo::Image::Pointer Reference(std::vector<unsigned int> sizes, const vexo::BaseGeometry::MatrixType &matrix)
  {
    // Index 0 lies at the world origin, as no offset is set. The values start at 1, so a voxel
    // that kept its value is never confused with one that was set to 0.
    auto image = vexo::Image::New();
    image->InitializeLayout(FloatPixels, static_cast<unsigned int>(sizes.size()), sizes.data());
    auto transform = vexo::BaseGeometry::TransformType::New();
    transform->SetMatrix(matrix);
    image->GetGeometry(0)->SetIndexToWorldTransform(transform);
    vexo::ImageWriteAccessor write(image);
    auto *voxels = static_cast<float *>(write.GetData());
    for (std::uint64_t v = 0; v < image->GetNumberOfVoxelsPerVolume(); ++v)
      voxels[v] = static_cast<float>(v + 1);
    return image;
  }

  vexo::BaseGeometry::MatrixType Identity()
  {
    vexo::BaseGeometry::MatrixType matrix;
    matrix.SetIdentity();
    return matrix;
  }

  // Runs the filter once on a fresh instance. With `binary` false the switch is left untouched, so
  // that case also checks the filter's default.
  vexo::Image::Pointer Voxelise(vtkPolyData *mesh, const vexo::Image *reference, bool binary)
  {
    auto surface = vexo::Surface::New();
    surface->SetVtkPolyData(mesh);
    auto filter = vexo::SurfaceToImageFilter::New();
    if (binary)
      filter->MakeOutputBinaryOn();
    filter->SetInput(surface);
    filter->SetImage(reference);
    filter->Update();
    return filter->GetOutput();
  }

  template <class T>
  std::vector<T> VoxelsOf(const vexo::Image *image)
  {
    // Copies the voxels into a vector, so the result can be used after the read access has ended.
    // T has to match the pixel type of the image, as the cast does not check it; the tests with
    // binary output pass unsigned char.
    vexo::ImageReadAccessor read(image);
    const auto *voxels = static_cast<const T *>(read.GetData());
    return std::vector<T>(voxels, voxels + image->GetNumberOfVoxelsPerVolume());
  }

  // The box reaches below y 0, past the edge of the image, and must simply be cut off there. None
  // of its faces passes through a voxel centre, so no result depends on how a centre lying on the
  // surface is counted.
  TEST(SurfaceToImageFilterTest, SetsTheVoxelsWhoseCentresLieInsideTheSurface)
  {
    // Centres 1..2 in x, 0..2 in y and 2 in z lie inside the box: 2 x 3 x 1 voxels.
    const vexo::Image::Pointer reference = Reference({4, 4, 4}, Identity());
    const vexo::Image::Pointer mask = Voxelise(Box(0.5, 2.5, -1, 2.5, 1.5, 2.5), reference, true);
    EXPECT_EQ(mask->GetPixelType(0), vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1));
    ASSERT_EQ(mask->GetDimension(), 3u);
    const std::vector<unsigned char> voxels = VoxelsOf<unsigned char>(mask);
    for (unsigned int z = 0; z < 4; ++z)
      for (unsigned int y = 0; y < 4; ++y)
        for (unsigned int x = 0; x < 4; ++x)
        {
          const bool inside = x >= 1 && x <= 2 && y <= 2 && z == 2;
          EXPECT_EQ(voxels[x + 4 * (y + 4 * z)], inside ? 1 : 0) << x << " " << y << " " << z;
        }
  }

  // The mask has to take over the reference's geometry and be cut in its index space. Taking the
  // spacing without the axes would put the set voxels elsewhere.
  TEST(SurfaceToImageFilterTest, CutsAlongTheReferencesOwnAxes)
  {
    // Index x runs along world -y with spacing 2, index y along world x, index z along world z:
    // the box x in [0.5, 1.5], y in [-4.5, -1.5] holds index x 1..2 (world y -2, -4), index y 1.
    vexo::BaseGeometry::MatrixType matrix;
    matrix.Fill(0.0);
    matrix[1][0] = -2.0;
    matrix[0][1] = 1.0;
    matrix[2][2] = 1.0;
    const vexo::Image::Pointer reference = Reference({4, 3, 2}, matrix);
    const vexo::Image::Pointer mask = Voxelise(Box(0.5, 1.5, -4.5, -1.5, -0.5, 0.5), reference, true);
    EXPECT_EQ(mask->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix(), matrix);
    const std::vector<unsigned char> voxels = VoxelsOf<unsigned char>(mask);
    std::vector<unsigned char> expected(24, 0);
    // Elements 5 and 6 of 24: x 1 and 2 in row 1 of slice 0. Slice 1 lies at world z 1, above the
    // box, and stays empty.
    expected[1 + 4 * 1] = expected[2 + 4 * 1] = 1;
    EXPECT_EQ(voxels, expected);
  }

  // A 2-D reference counts as one slice at world z 0, which the box encloses from -0.5 to 0.5.
  // Voxel (1, 1) holds 3 * 1 + 1 + 1 = 5 and keeps it, as does its neighbour with 6.
  TEST(SurfaceToImageFilterTest, WithoutBinaryOutputKeepsTheReferenceInsideAndZeroOutside)
  {
    const vexo::Image::Pointer reference = Reference({3, 3}, Identity());
    const vexo::Image::Pointer masked = Voxelise(Box(0.5, 2.5, 0.5, 1.5, -0.5, 0.5), reference, false);
    EXPECT_EQ(masked->GetPixelType(0), FloatPixels);
    ASSERT_EQ(masked->GetDimension(), 2u);
    // Voxels (1, 1) and (2, 1) of a 3 x 3 image numbered from 1.
    EXPECT_EQ(VoxelsOf<float>(masked), (std::vector<float>{0, 0, 0, 0, 5, 6, 0, 0, 0}));
  }

  TEST(SurfaceToImageFilterTest, NeedsAMeshAndAReference)
  {
    auto filter = vexo::SurfaceToImageFilter::New();
    // The surface exists but holds no mesh. The reference set below is usable, so the exception
    // has to come from the missing mesh.
    filter->SetInput(vexo::Surface::New());
    filter->SetImage(Reference({2, 2}, Identity()));
    EXPECT_THROW(filter->Update(), vexo::Exception);
  }
} // namespace
