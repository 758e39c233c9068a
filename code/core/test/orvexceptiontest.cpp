/*
 * Checks the framework's exception classes: their names, constructors, clones and base classes,
 * and the log entry that a throw leaves behind. The first two tests build exceptions directly. The
 * last one lets a structured data element throw and then reads the log file, so it depends on
 * moving the default log, throwing, flushing and reading in that order.
 */
#include "orvcoretesthelpers.h"
#include "orvexceptionobject.h"
#include "orvlogbook.h"
#include "orvsdelement.h"
#include "vexoprogramtesthelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

using namespace orv::core;

namespace
{
  // Returns the exception through its base class, so names and clones in the loop below come from
  // virtual calls, not from the static type.
  template <typename T>
  std::unique_ptr<ExceptionObject> Made() { return std::make_unique<T>("f.cpp", 7u, "d", "l"); }
} // namespace

TEST(Exceptions, ClassesNamesConstructorsAndClones)
{
  const struct
  {
    const char *name;
    std::unique_ptr<ExceptionObject> exception;
  } cases[] = {
    {"orv::ExceptionObject", Made<ExceptionObject>()},
    {"orv::RegistrationException", Made<RegistrationException>()},
    {"orv::MappingException", Made<MappingException>()},
    {"orv::RepresentationException", Made<RepresentationException>()},
    {"orv::DimRepresentationException", Made<DimRepresentationException>()},
    {"orv::ServiceException", Made<ServiceException>()},
    {"orv::MissingProviderException", Made<MissingProviderException>()},
    {"orv::MissingIdentifierException", Made<MissingIdentifierException>()},
    {"orv::OutOfRangeException", Made<OutOfRangeException>()},
    {"orv::SDStreamingException", Made<SDStreamingException>()},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.name, c.exception->GetNameOfClass());
    // The caller owns the clone. Checking its name as well as its four fields shows a class that
    // does not override clone, whose copy would carry its base's name.
    std::unique_ptr<ExceptionObject> copy(c.exception->clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ(c.name, copy->GetNameOfClass());
    EXPECT_STREQ("f.cpp", copy->GetFile());
    EXPECT_EQ(7u, copy->GetLine());
    EXPECT_STREQ("d", copy->GetDescription());
    EXPECT_STREQ("l", copy->GetLocation());
    std::ostringstream streamed, printed;
    streamed << *c.exception;
    c.exception->Print(printed);
    // The stream operator takes the base class, yet must print the same as Print of the actual
    // class.
    EXPECT_EQ(printed.str(), streamed.str());
    EXPECT_NE(std::string::npos, streamed.str().find(c.name));
  }

  // Without a description and location the constructor fills in "None" and "Unknown". The file
  // name may be a std::string, as here, or a C string, as in the MappingException below.
  const MissingIdentifierException fileAndLine(std::string("f.cpp"), 3);
  EXPECT_STREQ("None", fileAndLine.GetDescription());
  EXPECT_STREQ("Unknown", fileAndLine.GetLocation());
  const MappingException fromCString("f.cpp", 3);
  EXPECT_STREQ("None", fromCString.GetDescription());
  std::ostringstream identifier;
  identifier << fileAndLine;
  EXPECT_NE(std::string::npos, identifier.str().find("orv::MissingIdentifierException"));
}

TEST(Exceptions, AreCaughtByTheirBasesInOrderOfSpecificity)
{
  int caughtBy = 0;
  const auto raise = [] { throw DimRepresentationException("f.cpp", 1u, "d", "l"); };
  try
  {
    // Handlers for a base must catch the derived exception: DimRepresentationException is a
    // RepresentationException, and through it the framework's, ITK's and the standard exception.
    raise();
  }
  catch (const RepresentationException &)
  {
    caughtBy = 1;
  }
  EXPECT_EQ(1, caughtBy);
  EXPECT_THROW(raise(), ExceptionObject);
  EXPECT_THROW(raise(), itk::ExceptionObject);
  EXPECT_THROW(raise(), std::exception);
  EXPECT_THROW(throw MissingProviderException("f.cpp", 1u), ServiceException);
  EXPECT_THROW(throw MappingException("f.cpp", 1u), RegistrationException);
}

TEST(Exceptions, AThrowNamesTheThrowerAndIsLoggedAtCriticalLevelFirst)
{
  vexotest::ScratchFolder folder("orvcore-exception");
  // Declared after the folder, so it is destroyed first: the log moves back to the default file
  // before the scratch folder goes away.
  orvtest::DefaultLogFileGuard restore;
  const std::string logFile = (folder.Path() / "exceptions.log").string();
  Logbook::setDefaultLogFileName(logFile);

  orv::structuredData::Element::Pointer element = orv::structuredData::Element::New();
  std::ostringstream address;
  // The exception text holds the thrower's address, streamed here the same way to build the
  // expected prefix.
  address << static_cast<const void *>(element.GetPointer());
  try
  {
    element->getAttribute("Missing");
    FAIL() << "no exception";
  }
  catch (const MissingIdentifierException &e)
  {
    const std::string description = e.GetDescription();
    EXPECT_TRUE(orvtest::StartsWith(description, "Exception: Element(" + address.str() + "): ")) << description;
    EXPECT_NE(std::string::npos, std::string(e.GetLocation()).find("orv::structuredData::Element::getAttribute"));
  }
  // The entry must be written out before the file is read.
  Logbook::flush();
  const std::string log = orvtest::ReadBytes(logFile);
  // The pieces [^<]* cannot cross a tag, so the match stays within a single log entry. Inside it,
  // the exception's class name must come before the description with the thrower and the
  // attribute's name. Addresses and times are matched by pattern because they differ from run to
  // run.
  const std::regex entry("<logentry datetime='\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d' timestamp='[0-9.e+]+' "
                         "priorityLevel='CRITICAL' logger='[^']*'>Throw exception: [^<]*orv::MissingIdentifierException"
                         "[^<]*Exception: Element\\([^)]*\\): Error\\. Requested attribute does not exist\\. Attribute "
                         "name: Missing[^<]*</logentry>");
  EXPECT_TRUE(std::regex_search(log, entry)) << log;
}
