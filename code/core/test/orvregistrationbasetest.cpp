/*
 * Two minimal subclasses make the abstract registration and kernel bases instantiable, with fixed
 * dimensions and flags, so that the tests below run base class code alone. The tests look at three
 * things: the UID a new registration gets, how a new set of tags treats that UID, and the text
 * that Print writes. The UID is kept as the tag RegistrationUID, so a change to the tags can be
 * seen through getRegistrationUID and the other way round.
 */
#include "orvdimensionlessregistrationkernelbase.h"
#include "orvregistrationbase.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

namespace
{
  // Moving 2 and target 3 differ on purpose: a mix-up of the two would show in the printed text.
  // The using declarations make the tag accessors public here, so that the tests can call them
  // directly.
  class TestRegistration : public orv::core::RegistrationBase
  {
  public:
    using Self = TestRegistration;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    unsigned int getMovingDimensions() const override { return 2; }
    unsigned int getTargetDimensions() const override { return 3; }
    bool isTargetRepresentationLimited() const override { return false; }
    bool isMovingRepresentationLimited() const override { return true; }

    using RegistrationBase::getTagValues;
    using RegistrationBase::setTagValues;
  };

  class TestKernel : public orv::core::DimensionlessRegistrationKernelBase
  {
  public:
    using Self = TestKernel;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    bool isRepresentationLimited() const override { return true; }
    void precomputeKernel() const override {}
    unsigned int getInputDimensions() const override { return 3; }
    unsigned int getOutputDimensions() const override { return 2; }
  };
} // namespace

TEST(RegistrationBase, EveryRegistrationGetsItsOwnUID)
{
  constexpr int perThread = 1000;
  // ITK sets up its object factory list lazily at the first New(), and that set-up takes no lock: two
  // threads making the process's first ITK objects at once race in it. A program makes its first ITK
  // object on its main thread; so does this test, before the threads start.
  const std::string first = TestRegistration::New()->getRegistrationUID();
  // One list for each thread: no two threads write to the same vector, so the test itself needs no
  // lock.
  std::vector<std::string> uids[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&uids, t] {
      for (int i = 0; i < perThread; ++i)
        uids[t].push_back(TestRegistration::New()->getRegistrationUID());
    });
  // The lists may be read only after both threads have ended.
  for (auto &thread : threads)
    thread.join();
  std::set<std::string> distinct{first};
  for (const auto &list : uids)
    for (const std::string &uid : list)
    {
      ASSERT_FALSE(uid.empty());
      // A DICOM UID: digits and dots, at most 64 characters.
      ASSERT_LE(uid.size(), 64u);
      ASSERT_EQ(std::string::npos, uid.find_first_not_of("0123456789.")) << uid;
      distinct.insert(uid);
    }
  // A UID given twice would collapse in the set. Two threads with 1000 each and the first one make
  // 2001.
  EXPECT_EQ(2u * perThread + 1, distinct.size());
}

TEST(RegistrationBase, TagsKeepTheUIDUnlessTheyBringOne)
{
  TestRegistration::Pointer registration = TestRegistration::New();
  const std::string uid = registration->getRegistrationUID();
  registration->setTagValues({{"a", "1"}});
  // The second call replaces the map instead of merging into it: "a" is gone, while the UID, which
  // neither map names, is carried over.
  registration->setTagValues({{"b", "2"}});
  EXPECT_EQ((TestRegistration::TagMapType{{"RegistrationUID", uid}, {"b", "2"}}), registration->getTags());

  // A failed lookup leaves the caller's string as it was.
  std::string value = "untouched";
  EXPECT_FALSE(registration->getTagValue("a", value));
  EXPECT_EQ("untouched", value);
  EXPECT_TRUE(registration->getTagValue("b", value));
  EXPECT_EQ("2", value);

  const itk::ModifiedTimeType before = registration->GetMTime();
  registration->setTagValues({{"RegistrationUID", "1.2.3"}});
  EXPECT_EQ("1.2.3", registration->getRegistrationUID());
  EXPECT_GT(registration->GetMTime(), before);

  // getTagValues gives access to the stored map itself. Clearing it removes the UID too, and the
  // getter then answers with an empty string.
  registration->getTagValues().clear();
  EXPECT_EQ("", registration->getRegistrationUID());
}

TEST(RegistrationBase, PrintsDimensionsAndTags)
{
  TestRegistration::Pointer registration = TestRegistration::New();
  // The tags are given in one order and expected in the other: they print sorted by key.
  registration->setTagValues({{"RegistrationUID", "1.2"}, {"Name", "x"}});
  std::ostringstream printed;
  registration->Print(printed);
  EXPECT_NE(std::string::npos,
            printed.str().find("  MovingDimensions: 2\n  TargetDimensions: 3\n  Registration tags: \n    Name: x\n    "
                               "RegistrationUID: 1.2\n\n"))
    << printed.str();
  EXPECT_STREQ("RegistrationBase", registration->GetNameOfClass());

  TestKernel::Pointer kernel = TestKernel::New();
  std::ostringstream kernelPrinted;
  kernel->Print(kernelPrinted);
  EXPECT_NE(std::string::npos,
            kernelPrinted.str().find("  Input dimensions: 3\n  Output dimensions: 2\n  limited Representation: 1\n"))
    << kernelPrinted.str();
  EXPECT_STREQ("DimensionlessRegistrationKernelBase", kernel->GetNameOfClass());
}
