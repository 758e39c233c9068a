/*
 * Checks how a kernel element of a registration file becomes a kernel inside a registration. The
 * XML text is wrapped in a load request, the shared loader stack finds the loader that accepts it,
 * the loader builds the kernel, and the add calls put it into a registration handle. Error texts
 * begin with the thrower's class and address, so the tests keep hold of a loader to build the text
 * they expect. Apart from the shared stack, each test makes its own objects.
 */
#include "orvkernelinstances.h"
#include "orvfieldkernelloader.h"
#include "orvkernelloaderloadpolicy.h"
#include "orvlazyfilefieldkernelloader.h"
#include "orvmatrixmodelbasedkernelloader.h"
#include "orvnullregistrationkernel.h"
#include "orvnullregistrationkernelloader.h"
#include "orvregistration.h"
#include "orvregistrationkernel.h"
#include "orvregistrationtesthelpers.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace orvtest;
using orv::io::RegistrationKernelLoadRequest;
using orv::io::RegistrationKernelLoaderBase;

namespace
{
  // Parses the XML text and fills the two other members with the plain case: no lazy loading and
  // no complementary kernel.
  RegistrationKernelLoadRequest Request(const std::string &kernelXml, bool lazy = false,
                                        const orv::core::DimensionlessRegistrationKernelBase *complementary = nullptr)
  {
    return RegistrationKernelLoadRequest(Xml(kernelXml), lazy, complementary);
  }

  // A request that no loader accepts gives "none", so refusals can stand in the same table as the
  // labels.
  std::string LabelOf(const RegistrationKernelLoaderBase *loader) { return loader != nullptr ? loader->getProviderLabel() : "none"; }
} // namespace

TEST(KernelLoaderStack, HoldsTenLoadersAskedFromTheLastAdded)
{
  // A stack of its own, filled by hand for printing. Later tests use the shared one behind
  // LoaderStack.
  auto stack = orv::io::KernelLoaderStack::New();
  stack->loadProviders();
  std::ostringstream print;
  stack->Print(print);
  // The order matters where several loaders could take an element, because the upper ones are
  // asked first. The lazy field loaders stand above the plain ones, which get the field elements
  // that are not to be loaded lazily.
  EXPECT_NE(std::string::npos, print.str().find("  Provider count: 10\n  Stack content (in descending priority): \n"
                                                "    LazyFileFieldKernelLoader<3,3>\n    LazyFileFieldKernelLoader<2,2>\n"
                                                "    FieldKernelLoader<3,3>\n    FieldKernelLoader<2,2>\n"
                                                "    NullRegistrationKernelLoader<3,2>\n    NullRegistrationKernelLoader<3,3>\n"
                                                "    NullRegistrationKernelLoader<2,3>\n    NullRegistrationKernelLoader<2,2>\n"
                                                "    MatrixModelBasedKernelLoader<3,3>\n    MatrixModelBasedKernelLoader<2,2>\n"))
    << print.str();
}

TEST(KernelLoaderStack, FindsTheLoaderOfAKernelElement)
{
  struct Case
  {
    const char *name;
    std::string kernel;
    bool lazy;
    const char *label;
  };
  // The kernel type must match exactly, including case and blanks, and both dimensions must be
  // numeric attributes of the element. The lazy flag chooses between the two field loaders and
  // does not keep a matrix from its loader. Matrix and field loaders need equal dimensions of 2 or
  // 3, while null loaders also take the mixed pairs.
  const Case cases[] = {
    {"2-D matrix", Kernel("direct", 2, 2, "MatrixModelKernel"), false, "MatrixModelBasedKernelLoader<2,2>"},
    {"3-D matrix", Kernel("direct", 3, 3, "MatrixModelKernel"), true, "MatrixModelBasedKernelLoader<3,3>"},
    {"matrix from 2 to 3", Kernel("direct", 2, 3, "MatrixModelKernel"), false, "none"},
    {"matrix type with a blank", Kernel("direct", 2, 2, "MatrixModelKernel "), false, "none"},
    {"matrix type in lower case", Kernel("direct", 2, 2, "matrixmodelkernel"), false, "none"},
    {"dimensions as sub elements",
     "<Kernel ID='direct'><KernelType>MatrixModelKernel</KernelType><InputDimensions>2</InputDimensions><OutputDimensions>2</OutputDimensions></Kernel>",
     false, "none"},
    {"a dimension without number", "<Kernel ID='direct' InputDimensions='two' OutputDimensions='2'><KernelType>MatrixModelKernel</KernelType></Kernel>",
     false, "none"},
    {"null from 2 to 3", Kernel("direct", 2, 3, "NullRegistrationKernel"), false, "NullRegistrationKernelLoader<2,3>"},
    {"null from 3 to 2", Kernel("direct", 3, 2, "NullRegistrationKernel"), false, "NullRegistrationKernelLoader<3,2>"},
    {"null from 4", Kernel("direct", 4, 2, "NullRegistrationKernel"), false, "none"},
    {"null without output", "<Kernel ID='direct' InputDimensions='2'><KernelType>NullRegistrationKernel</KernelType></Kernel>", false, "none"},
    {"field, lazy", Kernel("direct", 3, 3, "ExpandedFieldKernel"), true, "LazyFileFieldKernelLoader<3,3>"},
    {"field", Kernel("direct", 3, 3, "ExpandedFieldKernel"), false, "FieldKernelLoader<3,3>"},
    {"2-D field, lazy", Kernel("direct", 2, 2, "ExpandedFieldKernel"), true, "LazyFileFieldKernelLoader<2,2>"},
    {"field from 3 to 2", Kernel("direct", 3, 2, "ExpandedFieldKernel"), true, "none"},
    {"field type in another case", Kernel("direct", 2, 2, "expandedFieldKernel"), true, "none"},
    {"inversion without complementary kernel", Kernel("direct", 2, 2, "InvertingKernel"), true, "none"},
  };
  // The request is a temporary that lives to the end of the statement, long enough for the lookup
  // and for reading the label.
  for (const Case &c : cases)
    EXPECT_EQ(c.label, LabelOf(orv::io::LoaderStack::findProvider(Request(c.kernel, c.lazy)))) << c.name;

  // The stack is made once: the same request finds the same loader object.
  const auto request = Request(Kernel("direct", 2, 2, "MatrixModelKernel"));
  // Compared by address: a stack filled anew for each lookup would return different loader
  // objects.
  EXPECT_EQ(orv::io::LoaderStack::findProvider(request), orv::io::LoaderStack::findProvider(request));
  EXPECT_EQ("MatrixModelBasedKernelLoader, InputDimension: 2, OutputDimension: 2.",
            orv::io::LoaderStack::findProvider(request)->getProviderSummary());
  EXPECT_STREQ("MatrixModelBasedKernelLoader", orv::io::LoaderStack::findProvider(request)->GetNameOfClass());
}

TEST(RegistrationKernelLoadRequest, CopiesShareAllThreeMembersAndPrintThem)
{
  auto kernel = orv::core::NullRegistrationKernel<2, 2>::New();
  // Each member gets a value other than the default, so a member left out of copying or assignment
  // would show.
  const RegistrationKernelLoadRequest request = Request(Kernel("inverse", 2, 2, "NullRegistrationKernel"), true, kernel);
  const RegistrationKernelLoadRequest copy(request);
  EXPECT_EQ(request.descriptor, copy.descriptor);
  EXPECT_TRUE(copy.lazyLoading);
  // Compared by address, so the copy refers to the same kernel and holds no clone.
  EXPECT_EQ(kernel.GetPointer(), copy.complementaryKernel.GetPointer());
  // Starts out without a complementary kernel, so the pointer found afterwards can only come from
  // the assignment.
  RegistrationKernelLoadRequest assigned = Request("<Kernel/>");
  assigned = request;
  EXPECT_EQ(kernel.GetPointer(), assigned.complementaryKernel.GetPointer());

  std::ostringstream text;
  text << Request("<Kernel ID='x'/>");
  // Only the start and the end are compared, since the element's own print stands in between. The
  // end shows the defaults: lazy loading as 0 and the missing kernel as "(null)".
  EXPECT_TRUE(StartsWith(text.str(), "Data: Element (")) << text.str();
  EXPECT_TRUE(EndsWith(text.str(), "\nLazy loading: 0\nComplementary kernel: (null)\n")) << text.str();
}

TEST(KernelLoaders, RefuseRequestsTheyDoNotHandle)
{
  // The dimensions are ordinary, so the first loader, which is also 2-D, can refuse only because
  // of the kernel type.
  const RegistrationKernelLoadRequest other = Request(Kernel("direct", 2, 2, "SomethingElse"));
  // Different loader classes in one array of base pointers. Each entry takes its own reference, so
  // the loaders outlive the temporaries that New() returns.
  const RegistrationKernelLoaderBase::Pointer loaders[] = {
    orv::io::MatrixModelBasedKernelLoader<2>::New().GetPointer(), orv::io::NullRegistrationKernelLoader<2, 3>::New().GetPointer(),
    orv::io::FieldKernelLoader<2, 2>::New().GetPointer(), orv::io::LazyFileFieldKernelLoader<3, 3>::New().GetPointer()};
  for (const auto &loader : loaders)
  {
    // Calls the loader directly, without the stack's search, so the loader has to check the
    // request itself.
    const Thrown thrown = ThrownBy([&] { loader->loadKernel(other); });
    EXPECT_EQ("orv::ServiceException", thrown.className);
    EXPECT_EQ(ThrowPrefix(loader->GetNameOfClass(), loader.GetPointer()) + "Error: cannot load kernel. Reason: cannot handle request.",
              thrown.description);
  }
  // A field element without lazy preference is not the lazy loader's.
  auto lazyLoader = orv::io::LazyFileFieldKernelLoader<2, 2>::New();
  // The dimensions and the type fit this loader, so the lazy flag alone decides.
  EXPECT_FALSE(lazyLoader->acceptsRequest(Request(Kernel("d", 2, 2, "ExpandedFieldKernel"), false)));
}

TEST(KernelLoaders, ANullKernelIgnoresEverythingButItsKindAndDimensions)
{
  auto loader = orv::io::NullRegistrationKernelLoader<3, 2>::New();
  // The matrix and offset elements are empty and would not do for a matrix kernel. The null loader
  // must not trip over them.
  const auto request = Request(Kernel("direct", 3, 2, "NullRegistrationKernel", "<Matrix/><Offset/>"));
  const auto first = loader->loadKernel(request);
  const auto second = loader->loadKernel(request);
  const auto *kernel = dynamic_cast<const orv::core::NullRegistrationKernel<3, 2> *>(first.GetPointer());
  ASSERT_NE(nullptr, kernel);
  // Both kernels are still held here, so different addresses prove that every call makes a new
  // one.
  EXPECT_NE(first.GetPointer(), second.GetPointer());
}

TEST(KernelLoaders, AMatrixOffsetMayHaveAnyTagButNeedsAMatrixFirst)
{
  auto loader = orv::io::MatrixModelBasedKernelLoader<2>::New();
  // Twice the identity, so the offset is easy to tell apart in the mapped point.
  const std::string matrix = "<Matrix><Value Row='0' Column='0'>2</Value><Value Row='0' Column='1'>0</Value>"
                             "<Value Row='1' Column='0'>0</Value><Value Row='1' Column='1'>2</Value></Matrix>";
  // The rows are given in reverse and under made-up tags, so only the Row attribute can place
  // them: the offset is (-1, 1).
  const auto kernel = loader->loadKernel(Request(Kernel("d", 2, 2, "MatrixModelKernel", matrix + "<Offset><A Row='1'>1</A><B Row='0'>-1</B></Offset>")));
  const auto &typed = dynamic_cast<const orv::core::RegistrationKernel<2, 2> &>(*kernel);
  itk::Point<double, 2> in(1.0), out;
  ASSERT_TRUE(typed.doMapPoint(in, out));
  // The point (1, 1) goes to (2 - 1, 2 + 1) = (1, 3). Reading the offset in document order would
  // give (3, 1).
  EXPECT_EQ(1.0, out[0]);
  EXPECT_EQ(3.0, out[1]);

  // All three refusals come from this one loader, so they share its class name and address.
  const std::string prefix = ThrowPrefix("MatrixModelBasedKernelLoader", loader.GetPointer());
  EXPECT_EQ(prefix + "Error: cannot load kernel. Reason: no matrix found.",
            ThrownBy([&] { loader->loadKernel(Request(Kernel("d", 2, 2, "MatrixModelKernel"))); }).description);
  EXPECT_EQ(prefix + "Error: cannot load kernel. Reason: no offset found.",
            ThrownBy([&] { loader->loadKernel(Request(Kernel("d", 2, 2, "MatrixModelKernel", matrix))); }).description);
  // This element has no offset either, yet the matrix is what gets reported, so it is converted
  // before a missing offset is complained about. A 2 x 2 matrix needs 4 values and the empty
  // element has 0.
  EXPECT_EQ(prefix + "Exception: Error: convert structured data into itk matrix. Reason: matrix has wrong number of elements. Expected: 4; found: 0",
            ThrownBy([&] { loader->loadKernel(Request(Kernel("d", 2, 2, "MatrixModelKernel", "<Matrix/>"))); }).description);
}

TEST(KernelHandOver, PutsAKernelIntoARegistrationOfMatchingDimensions)
{
  using Registration3D = orv::core::Registration<3, 3>;
  using Registration23 = orv::core::Registration<2, 3>;
  // Left empty on purpose: the handle is passed by reference, and the loader fills it.
  orv::core::RegistrationBase::Pointer registration;

  // An empty handle gets a new registration of the loader's dimensions.
  auto kernel3D = orv::core::NullRegistrationKernel<3, 3>::New();
  // A matrix loader accepts a null kernel here, since handing over depends on the dimensions and
  // not on the kind of kernel the loader builds.
  orv::io::MatrixModelBasedKernelLoader<3>::New()->addAsDirectKernel(kernel3D, registration);
  const auto *typed = dynamic_cast<const Registration3D *>(registration.GetPointer());
  ASSERT_NE(nullptr, typed);
  EXPECT_EQ(kernel3D.GetPointer(), typed->getDirectKernel());
  EXPECT_EQ(nullptr, typed->getInverseKernel());

  // A second call replaces the kernel and releases the first.
  auto other = orv::core::NullRegistrationKernel<3, 3>::New();
  // Now the handle holds a registration, which has to be kept: typed still points to it and is
  // read again below.
  orv::io::FieldKernelLoader<3, 3>::New()->addAsDirectKernel(other, registration);
  EXPECT_EQ(other.GetPointer(), typed->getDirectKernel());
  // The local pointer is the one reference left, so the registration has let go of the replaced
  // kernel.
  EXPECT_EQ(1, kernel3D->GetReferenceCount());

  // From 2 to 3 dimensions: the two null loaders of the two directions.
  orv::core::RegistrationBase::Pointer mixed;
  orv::io::NullRegistrationKernelLoader<2, 3>::New()->addAsDirectKernel(orv::core::NullRegistrationKernel<2, 3>::New(), mixed);
  // The inverse of a registration from 2 to 3 dimensions maps from 3 to 2, so it takes the loader
  // with swapped dimensions. It must find the registration that the call before made.
  orv::io::NullRegistrationKernelLoader<3, 2>::New()->addAsInverseKernel(orv::core::NullRegistrationKernel<3, 2>::New(), mixed);
  const auto *typedMixed = dynamic_cast<const Registration23 *>(mixed.GetPointer());
  ASSERT_NE(nullptr, typedMixed);
  EXPECT_NE(nullptr, typedMixed->getDirectKernel());
  EXPECT_NE(nullptr, typedMixed->getInverseKernel());
}

TEST(KernelHandOver, RefusesWhatDoesNotFit)
{
  // GetPointer() turns the typed smart pointer into one of the base class, which takes its own
  // reference.
  orv::core::RegistrationBase::Pointer registration2D = orv::core::Registration<2, 2>::New().GetPointer();
  orv::core::RegistrationBase::Pointer mixed = orv::core::Registration<2, 3>::New().GetPointer();
  auto kernel2D = orv::core::NullRegistrationKernel<2, 2>::New();
  auto kernel23 = orv::core::NullRegistrationKernel<2, 3>::New();
  auto kernel3D = orv::core::NullRegistrationKernel<3, 3>::New();
  // The add calls accept any itk::Object, so an object that is no kernel at all can reach the
  // check inside them.
  auto plain = itk::Object::New();
  const std::string pointer = "Error. Cannot add kernel. Kernel pointer is null.";
  const std::string dimension = "Error. Cannot add kernel. Registration has not the correct dimension.";
  const std::string kernel = "Error. Cannot add kernel. Kernel has not the correct dimension.";
  // The last member names the source file that must have thrown, which shows whether a loader uses
  // its own check or that of a shared base class.
  struct Case
  {
    const char *name;
    RegistrationKernelLoaderBase::Pointer loader;
    bool direct;
    const itk::Object *kernel;
    orv::core::RegistrationBase::Pointer registration;
    std::string reason;
    const char *file;
  };
  // In the second case neither the registration nor the kernel fits the 3-D loader, and the
  // registration is reported, so it is checked first. In the third the kernel fits a 2 to 3
  // loader, but as an inverse it would need a registration from 3 to 2. The two field loaders
  // throw from their common base file.
  const Case cases[] = {
    {"null kernel", orv::io::MatrixModelBasedKernelLoader<2>::New().GetPointer(), true, nullptr, nullptr, pointer, "orvmatrixmodelbasedkernelloader.cpp"},
    {"2-D registration, 3-D loader", orv::io::FieldKernelLoader<3, 3>::New().GetPointer(), true, kernel2D, registration2D, dimension,
     "orvfieldkernelloaderbase.cpp"},
    {"inverse of 2 to 3 by the 2 to 3 loader", orv::io::NullRegistrationKernelLoader<2, 3>::New().GetPointer(), false,
     kernel23, mixed, dimension, "orvnullregistrationkernelloader.cpp"},
    {"no kernel at all", orv::io::LazyFileFieldKernelLoader<2, 2>::New().GetPointer(), false, plain, registration2D, kernel,
     "orvfieldkernelloaderbase.cpp"},
    {"a 3-D kernel", orv::io::NullRegistrationKernelLoader<2, 2>::New().GetPointer(), true,
     kernel3D, registration2D, kernel, "orvnullregistrationkernelloader.cpp"},
  };
  for (const Case &c : cases)
  {
    // The call may replace the handle, so it works on a copy and the original stays for the
    // comparison at the end.
    orv::core::RegistrationBase::Pointer handle = c.registration;
    std::string file;
    const Thrown thrown = ThrownBy([&] {
      // The inner try only picks up the file name on the way. The bare throw passes on the same
      // exception object, so ThrownBy still sees its real class.
      try
      {
        c.direct ? c.loader->addAsDirectKernel(c.kernel, handle) : c.loader->addAsInverseKernel(c.kernel, handle);
      }
      catch (const orv::core::ExceptionObject &error)
      {
        file = error.GetFile();
        throw;
      }
    });
    EXPECT_EQ("orv::ExceptionObject", thrown.className) << c.name;
    EXPECT_EQ(ThrowPrefix(c.loader->GetNameOfClass(), c.loader.GetPointer()) + c.reason, thrown.description) << c.name;
    // Only the end is compared, because the folder in front depends on where the code was built.
    EXPECT_TRUE(EndsWith(file, c.file)) << c.name << ": " << file;
    // True for the null-kernel case alone. Its loader is 2-D, hence the cast to a registration
    // from 2 to 2: the registration is made before the kernel pointer is checked.
    if (c.registration.IsNull())
    {
      // The handle keeps the registration the call made, without kernels.
      const auto *made = dynamic_cast<const orv::core::Registration<2, 2> *>(handle.GetPointer());
      ASSERT_NE(nullptr, made) << c.name;
      EXPECT_EQ(nullptr, made->getDirectKernel()) << c.name;
    }
    else
      EXPECT_EQ(c.registration.GetPointer(), handle.GetPointer()) << c.name;
  }
}
