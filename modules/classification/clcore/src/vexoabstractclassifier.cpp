/*
 * Keeps the data a classifier carries beside its algorithm: matrices of per-point weights and
 * probabilities, a use switch for each, and a list of item names. The names are string properties
 * in the object's property list under numbered keys; SetItemList writes them through SetNthItems
 * and GetItemList reads them back from number 0 upwards. The region methods of ITK's data objects
 * have fixed answers or empty bodies, since no region is tracked here.
 */
#include "vexoabstractclassifier.h"

#include <sstream>

#include "vexoclasshierarchy.h"

namespace vexo
{
  namespace
  {
    // Readers and writers of the names must share this key format; number 3 gives "itemlist.3".
    std::string ItemKey(unsigned int n)
    {
      std::ostringstream key;
      key << "itemlist." << n;
      return key.str();
    }
  } // namespace

  AbstractClassifier::AbstractClassifier(const AbstractClassifier &other) = default;

  // Inside this constructor other is an lvalue, so the base part is copied and the source's own
  // members can still be moved afterwards.
  AbstractClassifier::AbstractClassifier(AbstractClassifier &&other)
    : BaseData(other),
      m_OutLabel(std::move(other.m_OutLabel)),
      m_PointWiseWeight(std::move(other.m_PointWiseWeight)),
      m_IsUsingPointWiseWeight(other.m_IsUsingPointWiseWeight),
      m_OutProbability(std::move(other.m_OutProbability)),
      m_IsUsingPointWiseProbability(other.m_IsUsingPointWiseProbability)
  {
  }

  void AbstractClassifier::SetRequestedRegionToLargestPossibleRegion() {}

  bool AbstractClassifier::RequestedRegionIsOutsideOfTheBufferedRegion()
  {
    return true;
  }

  bool AbstractClassifier::VerifyRequestedRegion()
  {
    return false;
  }

  void AbstractClassifier::SetRequestedRegion(const itk::DataObject *) {}

  std::vector<std::string> AbstractClassifier::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  bool AbstractClassifier::IsEmpty() const
  {
    if (!this->IsInitialized())
      return true;
    return this->GetUpdatedTimeGeometry() == nullptr;
  }

  // Hands out the member itself, so a caller's writes change the stored weights. The use switch is
  // separate and is not consulted.
  Eigen::MatrixXd &AbstractClassifier::GetPointWiseWeight()
  {
    return m_PointWiseWeight;
  }

  void AbstractClassifier::SetPointWiseWeight(const Eigen::MatrixXd &weight)
  {
    m_PointWiseWeight = weight;
  }

  void AbstractClassifier::UsePointWiseWeight(bool value)
  {
    m_IsUsingPointWiseWeight = value;
  }

  bool AbstractClassifier::IsUsingPointWiseWeight()
  {
    return m_IsUsingPointWiseWeight;
  }

  Eigen::MatrixXd &AbstractClassifier::GetPointWiseProbabilities()
  {
    return m_OutProbability;
  }

  void AbstractClassifier::UsePointWiseProbability(bool value)
  {
    m_IsUsingPointWiseProbability = value;
  }

  bool AbstractClassifier::IsUsingPointWiseProbability()
  {
    return m_IsUsingPointWiseProbability;
  }

  std::vector<std::string> AbstractClassifier::GetItemList() const
  {
    std::vector<std::string> names;
    auto properties = this->GetPropertyList();
    // The loop has no bound of its own: the first absent number ends the list, so with 0, 1 and 3
    // set it returns two names.
    for (unsigned int i = 0;; ++i)
    {
      const std::string key = ItemKey(i);
      if (properties->GetProperty(key) == nullptr)
        break;
      // A property of another kind reads as an empty name and does not end the list.
      std::string name;
      properties->GetStringProperty(key.c_str(), name);
      names.push_back(name);
    }
    return names;
  }

  void AbstractClassifier::SetItemList(std::vector<std::string> names)
  {
    for (unsigned int i = 0; i < names.size(); ++i)
      this->SetNthItems(names[i].c_str(), i);
  }

  std::string AbstractClassifier::GetNthItems(unsigned int n) const
  {
    std::string name;
    // The lookup's success is not passed on; name starts out empty for the case that nothing is
    // written to it.
    this->GetPropertyList()->GetStringProperty(ItemKey(n).c_str(), name);
    return name;
  }

  void AbstractClassifier::SetNthItems(const char *name, unsigned int n)
  {
    this->GetPropertyList()->SetStringProperty(ItemKey(n).c_str(), name);
  }
} // namespace vexo
