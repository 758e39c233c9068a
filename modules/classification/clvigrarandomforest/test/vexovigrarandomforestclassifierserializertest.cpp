/*
 * Checks a serializer that writes a forest classifier to a file in a working folder, from its
 * creation through ITK's object factory to the file on disk. The round trip trains a small forest,
 * hands it over with a name hint and a folder, and reads the file back through the forest reader
 * to count the trees. Data, hint and folder are set before Serialize, whose result is the bare
 * file name, or an empty string when it refuses.
 */
#include "vexovigrarandomforestclassifierserializer.h"

#include <itkObjectFactoryBase.h>

#include <filesystem>
#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quolog.h"
#include "vexocoreimage.h"
#include "vexoforesttesthelpers.h"
#include "vexoprogramtesthelpers.h"
#include "vexorandomforestfileio.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::ElementsAre;
  using ::testing::EndsWith;
  using Serializer = vexo::VigraRandomForestClassifierSerializer;

  Serializer::Pointer FromFactory()
  {
    itk::LightObject::Pointer created = itk::ObjectFactoryBase::CreateInstance("VigraRandomForestClassifierSerializer");
    // The smart pointer takes a reference of its own here, so the release below drops only the
    // surplus one. A wrong type gives null, which the test checks before using the result.
    Serializer::Pointer serializer = dynamic_cast<Serializer *>(created.GetPointer());
    // ITK hands the object out with one reference for the caller to release, as New() does.
    if (created)
      created->UnRegister();
    return serializer;
  }

  TEST(VigraRandomForestClassifierSerializer, TheLoadedLibraryRegistersItsFactory)
  {
    Serializer::Pointer first = FromFactory();
    Serializer::Pointer second = FromFactory();
    ASSERT_TRUE(first.IsNotNull());
    EXPECT_NE(first, second); // a new serializer for each request
    EXPECT_STREQ(first->GetNameOfClass(), "VigraRandomForestClassifierSerializer");
    EXPECT_THAT(first->GetClassHierarchy(), ElementsAre("VigraRandomForestClassifierSerializer", "BaseDataSerializer",
                                                        typeid(itk::Object).name(), typeid(itk::LightObject).name()));
  }

  TEST(VigraRandomForestClassifierSerializer, SavesIntoTheWorkingFolder)
  {
    const vexotest::ScratchFolder folder("vexo-forest-serializer");
    const auto classifier = vexotest::TrainedForest(3, vexotest::TwoBlobs(20));

    Serializer::Pointer serializer = Serializer::New();
    serializer->SetData(classifier);
    serializer->SetFilenameHint("forest1");
    serializer->SetWorkingDirectory(folder.Path().string());
    const std::string name = serializer->Serialize();
    EXPECT_THAT(name, EndsWith("_forest1.hdf5"));
    EXPECT_EQ(fs::path(name).filename().string(), name); // no folder part
    ASSERT_TRUE(fs::is_regular_file(folder.Path() / name));

    // the file is a forest file: the forest reader reads it whatever its extension
    vexo::RandomForestFileIO io;
    io.vexo::AbstractFileReader::SetInput((folder.Path() / name).string());
    const auto loaded = io.Read();
    ASSERT_EQ(loaded.size(), 1u);
    // The cast to a reference throws std::bad_cast if the reader returns another type, so the test
    // fails instead of reading a wrong object.
    EXPECT_EQ(dynamic_cast<vexo::VigraRandomForestClassifier &>(*loaded[0]).GetRandomForest().trees_.size(), 3u);

    // a second serialization gets a name of its own
    EXPECT_NE(serializer->Serialize(), name);
  }

  TEST(VigraRandomForestClassifierSerializer, WritesNothingItCannotWriteSafely)
  {
    const vexotest::ScratchFolder folder("vexo-forest-serializer");
    const auto classifier = vexotest::TrainedForest(2, vexotest::TwoBlobs(20));
    const struct
    {
      const char *label;
      vexo::BaseData::Pointer data;
      std::string hint;
    } cases[] = {
      {"an image is no forest", vexo::Image::New().GetPointer(), "image"},
      {"a hint with a folder", classifier.GetPointer(), "../escaped"},
      {"a hint that is a folder", classifier.GetPointer(), ".."},
      {"an untrained forest", vexo::VigraRandomForestClassifier::New().GetPointer(), "untrained"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      // The capture starts afresh in each round, so the count of one message below belongs to this
      // case alone.
      quolog::ScopedCapture capture;
      Serializer::Pointer serializer = Serializer::New();
      serializer->SetData(c.data);
      serializer->SetFilenameHint(c.hint);
      serializer->SetWorkingDirectory(folder.Path().string());
      EXPECT_EQ(serializer->Serialize(), "");
      ASSERT_EQ(capture.Messages().size(), 1u);
      EXPECT_EQ(capture.Messages()[0].level, quolog::Error);
    }
    // No refused case may leave even a partial file behind. The hint "../escaped" would land
    // beside the folder rather than in it, so the parent is looked at separately.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "escaped.hdf5"));
  }
} // namespace
