// A program that links ORVCore alone, run by the start-up tests in a folder of their own:
//   orvcoreprobe uid                  says whether GDCM is mapped before and after one registration
//   orvcoreprobe first-log            writes one entry through a logbook that nobody set up
//   orvcoreprobe unwritable-log FILE  throws a framework exception while the log FILE cannot open
#include "orvexceptionobject.h"
#include "orvlogbook.h"
#include "orvregistrationbase.h"
#include "orvsdelement.h"

#include <link.h>

#include <cstring>
#include <iostream>
#include <string>

namespace
{
  bool GdcmMapped()
  {
    bool found = false;
    ::dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libgdcm") != nullptr)
          *static_cast<bool *>(data) = true;
        return 0;
      },
      &found);
    return found;
  }

  class ProbeRegistration : public orv::core::RegistrationBase
  {
  public:
    using Self = ProbeRegistration;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    unsigned int getMovingDimensions() const override { return 3; }
    unsigned int getTargetDimensions() const override { return 3; }
    bool isTargetRepresentationLimited() const override { return false; }
    bool isMovingRepresentationLimited() const override { return false; }
  };
} // namespace

int main(int argc, char **argv)
{
  try
  {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "uid")
    {
      std::cout << "before: " << (GdcmMapped() ? "gdcm" : "none") << "\n";
      const std::string uid = ProbeRegistration::New()->getRegistrationUID();
      std::cout << "uid: " << (uid.empty() ? "empty" : "made") << "\n";
      std::cout << "after: " << (GdcmMapped() ? "gdcm" : "none") << "\n";
      return 0;
    }
    if (mode == "first-log")
    {
      std::cout << "initialized: " << orv::core::Logbook::isInitialized() << "\n";
      orv::core::Logbook::error("first entry");
      orv::core::Logbook::flush();
      std::cout << "initialized: " << orv::core::Logbook::isInitialized() << "\n";
      return 0;
    }
    if (mode == "unwritable-log" && argc > 2)
    {
      orv::core::Logbook::setDefaultLogFileName(argv[2]);
      try
      {
        orv::structuredData::Element::New()->getAttribute("x");
      }
      catch (const orv::core::MissingIdentifierException &e)
      {
        orv::core::Logbook::flush();
        std::cout << "caught: " << e.GetDescription() << "\n";
        return 0;
      }
      return 1;
    }
    std::cerr << "usage: orvcoreprobe uid | first-log | unwritable-log FILE\n";
    return 2;
  }
  catch (const std::exception &e)
  {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
