/*
 * Fills the kernel loader stack with the loaders for matrix, null and field kernels. They are
 * listed in a local table and added one by one, and the position in that table sets the order in
 * which they are asked.
 */
#include "orvkernelloaderloadpolicy.h"

#include "orvfieldkernelloader.h"
#include "orvlazyfilefieldkernelloader.h"
#include "orvlogbook.h"
#include "orvmatrixmodelbasedkernelloader.h"
#include "orvnullregistrationkernelloader.h"

namespace orv
{
  namespace io
  {
    void KernelLoaderLoadPolicy::doLoading()
    {
      core::services::ServiceRepositoryPolicyLoader<LoadInterfaceType> loader(m_LoadInterface);
      // Asked in the reverse order: the lazy field loaders first, the 2-D matrix-model loader last.
      const struct
      {
        // Holds its own reference, so a loader outlives the temporary that New() returned and
        // stays valid until the loop has offered it.
        RegistrationKernelLoaderBase::Pointer provider;
        const char *text;
      } providers[] = {
        {MatrixModelBasedKernelLoader<2>::New().GetPointer(), "MatrixModelBasedKernelLoader<2>"},
        {MatrixModelBasedKernelLoader<3>::New().GetPointer(), "MatrixModelBasedKernelLoader<3>"},
        {NullRegistrationKernelLoader<2, 2>::New().GetPointer(), "NullRegistrationKernelLoader<2,2>"},
        {NullRegistrationKernelLoader<2, 3>::New().GetPointer(), "NullRegistrationKernelLoader<2,3>"},
        {NullRegistrationKernelLoader<3, 3>::New().GetPointer(), "NullRegistrationKernelLoader<3,3>"},
        {NullRegistrationKernelLoader<3, 2>::New().GetPointer(), "NullRegistrationKernelLoader<3,2>"},
        {FieldKernelLoader<2, 2>::New().GetPointer(), "FieldKernelLoader<2,2>"},
        {FieldKernelLoader<3, 3>::New().GetPointer(), "FieldKernelLoader<3,3>"},
        {LazyFileFieldKernelLoader<2, 2>::New().GetPointer(), "LazyFileFieldKernelLoader<2,2>"},
        {LazyFileFieldKernelLoader<3, 3>::New().GetPointer(), "LazyFileFieldKernelLoader<3,3>"},
      };
      // Adds from first to last, so the last entry is asked first. The lazy loaders turn down a
      // request without lazyLoading, which then goes on to the entries above them. A refused
      // loader is logged and the loop continues.
      for (const auto &entry : providers)
        if (!loader.addPolicyProvider(entry.provider))
          orvLogWarningSignatureMacro(entry.text << " was not added because it was already on the service stack!");
    }
  } // namespace io

  namespace core
  {
    namespace services
    {
      template class SharedServiceStack<io::KernelLoaderStack>;
    }
  } // namespace core
} // namespace orv
