/*
 * Exercises a service stack with small providers that each accept one int. A loading policy fills
 * the stack with three providers, two of which accept the same number, so a lookup shows which
 * takes precedence. The tests cover loading, printing and releasing, adding and removing by hand,
 * and a shared stack reached through static lookups. The policy's run counter is static and so
 * common to the whole process, which is why it is compared by difference.
 */
#include "orvserviceprovider.h"
#include "orvservicestack.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace orv::core::services;

namespace
{
  /** Accepts the requests of its own number. */
  class NumberProvider : public ServiceProvider<int>
  {
  public:
    using Self = NumberProvider;
    using Pointer = itk::SmartPointer<Self>;

    static Pointer New(int number, const std::string &label)
    {
      Pointer provider = new Self;
      // The new object starts with a reference count of 1 and the smart pointer adds another;
      // dropping one leaves the pointer as sole owner, as the count of 1 at the end of
      // AProviderIsListedOnce requires.
      provider->UnRegister();
      provider->m_Number = number;
      provider->m_Label = label;
      return provider;
    }

    bool acceptsRequest(const int &request) const override { return request == m_Number; }
    std::string getProviderLabel() const override { return m_Label; }
    std::string getProviderSummary() const override { return m_Label + " summary"; }

  private:
    int m_Number = 0;
    std::string m_Label;
  };

  /** Puts three providers on a stack: "1a", "2" and "1b", and counts how often it ran. */
  class ThreeProviders : public GenericStaticLoadPolicyBase<ServiceProvider<int>>
  {
  public:
    static int runs;

  protected:
    void doLoading() override
    {
      ++runs;
      ServiceRepositoryPolicyLoader<LoadInterfaceType> loader(m_LoadInterface);
      loader.addPolicyProvider(NumberProvider::New(1, "1a"));
      loader.addPolicyProvider(NumberProvider::New(2, "2"));
      loader.addPolicyProvider(NumberProvider::New(1, "1b"));
    }
  };
  int ThreeProviders::runs = 0;

  using Stack = ServiceStack<ServiceProvider<int>, ThreeProviders, FastLockedThreadingPolicy>;
} // namespace

TEST(ServiceStack, TheProviderAddedLastAmongTheResponsibleOnesWins)
{
  auto stack = Stack::New();
  stack->loadProviders();
  ASSERT_NE(nullptr, stack->getProviderByRequest(1));
  EXPECT_EQ("1b", stack->getProviderByRequest(1)->getProviderLabel());
  EXPECT_EQ("2", stack->getProviderByRequest(2)->getProviderLabel());
  EXPECT_EQ(nullptr, stack->getProviderByRequest(3));

  std::ostringstream print;
  stack->Print(print);
  // The reverse of the order of adding: 1b came last and is printed first.
  EXPECT_NE(std::string::npos, print.str().find("  Provider count: 3\n  Stack content (in descending priority): \n    1b\n    2\n    1a\n"))
    << print.str();
  EXPECT_STREQ("ServiceProvider", stack->GetNameOfClass());

  stack->releaseProviders();
  EXPECT_EQ(nullptr, stack->getProviderByRequest(1));
}

TEST(ServiceStack, AProviderIsListedOnce)
{
  auto stack = Stack::New();
  auto provider = NumberProvider::New(5, "5");
  EXPECT_TRUE(stack->addPolicyProvider(provider));
  EXPECT_FALSE(stack->addPolicyProvider(provider));
  // Another object that accepts 5 too: accepting the same number is not enough to remove the one
  // listed.
  EXPECT_FALSE(stack->removePolicyProvider(NumberProvider::New(5, "other")));
  EXPECT_EQ(provider.GetPointer(), stack->getProviderByRequest(5));
  EXPECT_TRUE(stack->removePolicyProvider(provider));
  EXPECT_EQ(nullptr, stack->getProviderByRequest(5));
  // Back to 1: the stack has given up its reference and only the local pointer is left.
  EXPECT_EQ(1, provider->GetReferenceCount());
}

TEST(SharedServiceStack, IsCreatedAndFilledOnceByTheFirstLookup)
{
  const int runs = ThreeProviders::runs;
  ServiceProvider<int> *first = SharedServiceStack<Stack>::findProvider(2);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, SharedServiceStack<Stack>::findProvider(2));
  EXPECT_EQ("1b", SharedServiceStack<Stack>::findProvider(1)->getProviderLabel());
  EXPECT_EQ(nullptr, SharedServiceStack<Stack>::findProvider(7));
  EXPECT_EQ(runs + 1, ThreeProviders::runs);
}
