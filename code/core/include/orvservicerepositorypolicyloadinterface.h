#ifndef ORVSERVICEREPOSITORYPOLICYLOADINTERFACE_H
#define ORVSERVICEREPOSITORYPOLICYLOADINTERFACE_H

namespace orv
{
  namespace core
  {
    namespace services
    {
      /** What a load policy may do with the stack it fills. */
      template <class TProviderBase>
      class ServiceRepositoryPolicyLoadInterface
      {
      public:
        using ProviderBaseType = TProviderBase;

        /** False when the provider is listed already. */
        virtual bool addPolicyProvider(ProviderBaseType *provider) = 0;
        /** False when the provider is not listed. */
        virtual bool removePolicyProvider(ProviderBaseType *provider) = 0;
        virtual ~ServiceRepositoryPolicyLoadInterface() = default;
      };

      /** Made on the spot by a load policy: forwards to the stack's load interface. */
      template <class TLoadInterface>
      class ServiceRepositoryPolicyLoader
      {
      public:
        using LoadInterfaceType = TLoadInterface;
        using ProviderBaseType = typename TLoadInterface::ProviderBaseType;

        explicit ServiceRepositoryPolicyLoader(LoadInterfaceType *loadInterface) : m_LoadInterface(loadInterface) {}
        virtual ~ServiceRepositoryPolicyLoader() = default;

        virtual bool addPolicyProvider(ProviderBaseType *provider) { return m_LoadInterface->addPolicyProvider(provider); }
        virtual bool removePolicyProvider(ProviderBaseType *provider)
        {
          return m_LoadInterface->removePolicyProvider(provider);
        }

      private:
        LoadInterfaceType *m_LoadInterface;
      };

      /** Base of the static load policies, which fill a stack with its fixed providers when it is
       *  created. */
      template <class TProviderBase>
      class GenericStaticLoadPolicyBase
      {
      public:
        using ProviderBaseType = TProviderBase;
        using LoadInterfaceType = ServiceRepositoryPolicyLoadInterface<TProviderBase>;

        void registerInterfaceForStaticLoading(LoadInterfaceType &loadInterface) { m_LoadInterface = &loadInterface; }
        void loadStaticProviders() { this->doLoading(); }

      protected:
        GenericStaticLoadPolicyBase() = default;
        virtual ~GenericStaticLoadPolicyBase() = default;

        virtual void doLoading() = 0;

        LoadInterfaceType *m_LoadInterface = nullptr;
      };
    } // namespace services
  } // namespace core
} // namespace orv

#endif
