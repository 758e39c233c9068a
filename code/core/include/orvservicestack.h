#ifndef ORVSERVICESTACK_H
#define ORVSERVICESTACK_H

#include "orvservicepolicies.h"
#include "orvservicerepositorypolicyloadinterface.h"

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <algorithm>
#include <vector>

namespace orv
{
  namespace core
  {
    namespace services
    {
      /** Providers in priority order (the last added first) and the lookup of the one responsible
       *  for a request. The load policy fills the stack when it is created; the threading policy
       *  guards the list. */
      template <class TProviderBase, class TLoadPolicy, class TThreadingPolicy>
      class ServiceStack : public itk::Object,
                           public TLoadPolicy,
                           public TThreadingPolicy,
                           public ServiceRepositoryPolicyLoadInterface<TProviderBase>
      {
      public:
        using Self = ServiceStack;
        using Superclass = itk::Object;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;
        using ProviderBaseType = TProviderBase;
        using RequestType = typename TProviderBase::RequestType;

        itkFactorylessNewMacro(Self);
        // The stack reports the class name of its providers' base.
        itkTypeMacro(ServiceProvider, itk::Object);

        /** The provider added last among those that accept the request, or null. The stack keeps
         *  the provider alive. */
        ProviderBaseType *getProviderByRequest(const RequestType &request) const
        {
          FastMutexLockSentinel sentinel;
          this->activateSentinel(sentinel);
          for (auto position = m_Providers.rbegin(); position != m_Providers.rend(); ++position)
            if ((*position)->acceptsRequest(request))
              return position->GetPointer();
          return nullptr;
        }

        /** Runs the load policy, holding the stack lock. */
        void loadProviders()
        {
          FastMutexLockSentinel sentinel;
          this->activateSentinel(sentinel);
          this->loadStaticProviders();
        }

        /** Empties the list, the last provider first, holding the stack lock. */
        void releaseProviders()
        {
          FastMutexLockSentinel sentinel;
          this->activateSentinel(sentinel);
          while (!m_Providers.empty())
            m_Providers.pop_back();
        }

        /** Takes no lock: the caller holds the stack lock. */
        bool addPolicyProvider(ProviderBaseType *provider) override
        {
          if (std::find(m_Providers.begin(), m_Providers.end(), provider) != m_Providers.end())
            return false;
          m_Providers.emplace_back(provider);
          return true;
        }

        /** Takes no lock: the caller holds the stack lock. */
        bool removePolicyProvider(ProviderBaseType *provider) override
        {
          auto position = std::find(m_Providers.begin(), m_Providers.end(), provider);
          if (position == m_Providers.end())
            return false;
          m_Providers.erase(position);
          return true;
        }

      protected:
        ServiceStack() { this->registerInterfaceForStaticLoading(*this); }
        ~ServiceStack() override = default;

        void PrintSelf(std::ostream &os, itk::Indent indent) const override
        {
          Superclass::PrintSelf(os, indent);
          FastMutexLockSentinel sentinel;
          this->activateSentinel(sentinel);
          os << indent << "Provider count: " << m_Providers.size() << std::endl;
          os << indent << "Stack content (in descending priority): " << std::endl;
          for (auto position = m_Providers.rbegin(); position != m_Providers.rend(); ++position)
            os << indent.GetNextIndent() << (*position)->getProviderLabel() << std::endl;
        }

      private:
        std::vector<typename ProviderBaseType::Pointer> m_Providers;
      };

      /** One process-wide stack of a type, created and filled on the first lookup and kept until
       *  the process ends. Creation and lookups of all shared stacks take turns under the static
       *  service lock. */
      template <class TStack>
      class SharedServiceStack : public FastLockedThreadingStaticPolicy
      {
      public:
        using StackType = TStack;
        using ProviderBaseType = typename TStack::ProviderBaseType;
        using RequestType = typename TStack::RequestType;

        /** The responsible provider, or null; the stack keeps it alive. */
        static ProviderBaseType *findProvider(const RequestType &request)
        {
          FastMutexLockSentinel sentinel;
          activateSentinel(sentinel);
          if (s_Instance.IsNull())
          {
            typename TStack::Pointer stack = TStack::New();
            stack->releaseProviders();
            stack->loadProviders();
            s_Instance = stack;
          }
          return s_Instance->getProviderByRequest(request);
        }

      private:
        static typename TStack::Pointer s_Instance;
      };

      template <class TStack>
      typename TStack::Pointer SharedServiceStack<TStack>::s_Instance;
    } // namespace services
  } // namespace core
} // namespace orv

#endif
