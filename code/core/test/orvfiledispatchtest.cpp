/*
 * Compares path splitting and joining with fixed expected strings, then checks the time a
 * validator reports for ITK objects. Each path goes through the static functions and through an
 * instance built from the same path, and both must give the same four parts. The validator test
 * runs in order, since each later time is compared with one read earlier.
 */
#include "orvfiledispatch.h"
#include "orvmodificationtimevalidator.h"

#include <gtest/gtest.h>

using orv::core::FileDispatch;

TEST(FileDispatch, SplitsAtEitherSeparatorAndBuildsWithSlashes)
{
  const struct
  {
    const char *path;
    const char *fullName;
    const char *name;
    // The last dot of the file name starts the extension: "img.nii.gz" gives ".gz", and ".hidden"
    // is all extension with an empty name. A dot in a folder, as in "a.b/c", does not count.
    const char *extension;
    // A root keeps its slash, so "C:/reg.xml" gives "C:/", while "C:/data/reg.xml" would give
    // "C:/data" without one.
    const char *folder;
  } cases[] = {
    {"C:\\data\\reg.xml", "reg.xml", "reg", ".xml", "C:/data"},
    {"/data/reg.xml", "reg.xml", "reg", ".xml", "/data"},
    {"img.nii.gz", "img.nii.gz", "img.nii", ".gz", ""},
    {"C:/reg.xml", "reg.xml", "reg", ".xml", "C:/"},
    {"/reg.xml", "reg.xml", "reg", ".xml", "/"},
    // The trailing separator is dropped before the split.
    {"dir/sub/", "", "", "", "dir"},
    {"README", "README", "README", "", ""},
    {".hidden", ".hidden", "", ".hidden", ""},
    {"a.b/c", "c", "c", "", "a.b"},
    {"dir\\sub/file.txt", "file.txt", "file", ".txt", "dir/sub"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.fullName, FileDispatch::getFullName(c.path));
    EXPECT_EQ(c.name, FileDispatch::getName(c.path));
    EXPECT_EQ(c.extension, FileDispatch::getExtension(c.path));
    EXPECT_EQ(c.folder, FileDispatch::getPath(c.path));
    FileDispatch dispatch(c.path);
    EXPECT_EQ(c.fullName, dispatch.getFullName());
    EXPECT_EQ(c.name, dispatch.getName());
    EXPECT_EQ(c.extension, dispatch.getExtension());
    EXPECT_EQ(c.folder, dispatch.getPath());
  }
  EXPECT_EQ("C:/out/a.xml", FileDispatch::createFullPath("C:/out", "a.xml"));
  EXPECT_EQ("C:/out/a.xml", FileDispatch::createFullPath(std::string("C:\\out\\"), std::string("a.xml")));
  EXPECT_EQ("a.xml", FileDispatch::createFullPath("", "a.xml"));
  // Only the folder argument has its separators changed; the backslash inside the file name stays.
  EXPECT_EQ("out/sub\\a.xml", FileDispatch::createFullPath("out", "sub\\a.xml"));
  EXPECT_EQ("a/b/c", FileDispatch::ensureCorrectOSPathSeparator("a/b\\c"));
}

TEST(ModificationTimeValidator, FollowsTheWatchedObject)
{
  orv::core::ModificationTimeValidator empty;
  // With nothing to watch, whether by default or through a null pointer, the time is 0.
  EXPECT_EQ(0u, empty.getMTime());
  orv::core::ModificationTimeValidator fromNull(nullptr);
  EXPECT_EQ(0u, fromNull.getMTime());

  itk::Object::Pointer object = itk::Object::New();
  orv::core::ModificationTimeValidator validator;
  validator.setWatchedObject(object);
  const unsigned long first = validator.getMTime();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(first, validator.getMTime());

  object->Modified();
  const unsigned long second = validator.getMTime();
  EXPECT_GT(second, first);
  EXPECT_EQ(second, validator.getMTime());

  // Setting the object already watched must not advance the time.
  validator.setWatchedObject(object);
  EXPECT_EQ(second, validator.getMTime());

  itk::Object::Pointer other = itk::Object::New();
  // ITK draws modification stamps from one rising counter, so an object created later carries a
  // larger stamp.
  validator.setWatchedObject(other);
  EXPECT_GT(validator.getMTime(), second);

  // A copy watches the same object and keeps it alive.
  orv::core::ModificationTimeValidator copy = validator;
  // The three references are those of other, validator and copy.
  const int references = other->GetReferenceCount();
  EXPECT_GE(references, 3);
  EXPECT_EQ(validator.getMTime(), copy.getMTime());
}
