/*
 * Holds the settings of a global image feature, builds the name prefixes for its options and
 * results, and parses number lists. The setters compare before they store and call Modified only
 * for a real change, so repeating a value does not make the object look newer to ITK. Limits and
 * bin settings come in pairs of a value and a use switch, which are set independently.
 * GetOptionPrefix and FeatureDescriptionPrefix read the names at call time, so the names have to
 * be set before either result is used.
 */
#include "vexoabstractglobalimagefeature.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "vexoclasshierarchy.h"
#include "vexoexception.h"

namespace vexo
{
  AbstractGlobalImageFeature::AbstractGlobalImageFeature() = default;

  // Smart pointers are copied as pointers, so the copy shares its quantifier and morph mask with
  // the source.
  AbstractGlobalImageFeature::AbstractGlobalImageFeature(const AbstractGlobalImageFeature &other) = default;

  // The data-object base cannot be moved, so a move copies; the source's names and dictionary are
  // then cleared, since a moved-from std::string or map is only "valid but unspecified".
  AbstractGlobalImageFeature::AbstractGlobalImageFeature(AbstractGlobalImageFeature &&other)
    : AbstractGlobalImageFeature(static_cast<const AbstractGlobalImageFeature &>(other))
  {
    // Numbers, switches and the two smart pointers are not reset, so the source goes on sharing
    // those objects with the new one.
    other.m_Prefix.clear();
    other.m_ShortName.clear();
    other.m_LongName.clear();
    other.m_FeatureClassName.clear();
    other.m_Parameter.clear();
  }

  AbstractGlobalImageFeature::~AbstractGlobalImageFeature() = default;

  void AbstractGlobalImageFeature::SetRequestedRegionToLargestPossibleRegion() {}

  bool AbstractGlobalImageFeature::RequestedRegionIsOutsideOfTheBufferedRegion() { return true; }

  bool AbstractGlobalImageFeature::VerifyRequestedRegion() { return false; }

  void AbstractGlobalImageFeature::SetRequestedRegion(const itk::DataObject *) {}

  std::vector<std::string> AbstractGlobalImageFeature::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  bool AbstractGlobalImageFeature::IsEmpty() const
  {
    if (!this->IsInitialized())
      return true;
    return this->GetUpdatedTimeGeometry() == nullptr;
  }

  std::string AbstractGlobalImageFeature::GetCurrentFeatureEncoding() { return std::string(); }

  namespace
  {
    // Suits types whose equality is plain; doubles go through ChangeDouble because of NaN.
    template <typename T>
    bool ChangeValue(T &field, const T &value)
    {
      if (field == value)
        return false;
      field = value;
      return true;
    }

    // Not-equal comparison, so that a NaN on either side always counts as a change.
    bool ChangeDouble(double &field, double value)
    {
      // With 5 stored, passing 5 is no change; a stored NaN differs even from NaN and is written
      // again.
      if (!(field != value))
        return false;
      field = value;
      return true;
    }
  } // namespace

// Generates one setter per line below. Name must match a member with the m_ prefix, and Change
// picks the comparison. SetBins(32) called twice in a row raises the modification time at most
// once.
#define VEXO_GIF_SETTER(Name, Type, Change)                                                                            \
  void AbstractGlobalImageFeature::Set##Name(Type value)                                                               \
  {                                                                                                                    \
    if (Change(m_##Name, value))                                                                                       \
      this->Modified();                                                                                                \
  }

  VEXO_GIF_SETTER(Prefix, std::string, ChangeValue)
  VEXO_GIF_SETTER(ShortName, std::string, ChangeValue)
  VEXO_GIF_SETTER(LongName, std::string, ChangeValue)
  VEXO_GIF_SETTER(FeatureClassName, std::string, ChangeValue)
  VEXO_GIF_SETTER(Direction, int, ChangeValue)
  VEXO_GIF_SETTER(UseQuantifier, bool, ChangeValue)
  VEXO_GIF_SETTER(MinimumIntensity, double, ChangeDouble)
  VEXO_GIF_SETTER(UseMinimumIntensity, bool, ChangeValue)
  VEXO_GIF_SETTER(MaximumIntensity, double, ChangeDouble)
  VEXO_GIF_SETTER(UseMaximumIntensity, bool, ChangeValue)
  VEXO_GIF_SETTER(Binsize, double, ChangeDouble)
  VEXO_GIF_SETTER(UseBinsize, bool, ChangeValue)
  VEXO_GIF_SETTER(Bins, int, ChangeValue)
  VEXO_GIF_SETTER(UseBins, bool, ChangeValue)
  VEXO_GIF_SETTER(IgnoreMask, bool, ChangeValue)
  VEXO_GIF_SETTER(EncodeParameters, bool, ChangeValue)
#undef VEXO_GIF_SETTER

  void AbstractGlobalImageFeature::SetQuantifier(itk::SmartPointer<IntensityQuantifier> value)
  {
    // Compares the pointers, not the contents: a quantifier altered in place and passed again
    // counts as unchanged.
    if (m_Quantifier == value)
      return;
    m_Quantifier = value;
    this->Modified();
  }

  void AbstractGlobalImageFeature::SetMorphMask(Image::Pointer value)
  {
    if (m_MorphMask == value)
      return;
    m_MorphMask = value;
    this->Modified();
  }

  void AbstractGlobalImageFeature::SetParameter(ParameterMap parameter) { m_Parameter = std::move(parameter); }

  // Prefix "a" and short name "fo" give "a::fo"; without a prefix the result is "fo". The
  // quantifier options are both declared and looked up under this name, so changing either part in
  // between would make the lookup miss them.
  std::string AbstractGlobalImageFeature::GetOptionPrefix() const
  {
    if (!m_Prefix.empty())
      return m_Prefix + "::" + m_ShortName;
    return m_ShortName;
  }

  // Class name "Hist" gives "Hist::", and with parameter encoding on and the encoding "Bins-10" it
  // gives "Hist::Bins-10::".
  std::string AbstractGlobalImageFeature::FeatureDescriptionPrefix()
  {
    std::string prefix = m_FeatureClassName + "::";
    if (m_EncodeParameters)
      prefix += this->GetCurrentFeatureEncoding() + "::";
    return prefix;
  }

  // Splits at the separator and reads one number per piece: "1;2.5" with ';' gives 1 and 2.5.
  // "1;;2" throws for its blank middle piece, while "1;2;" is accepted, because getline yields no
  // piece after a final separator. Empty text gives an empty list.
  std::vector<double> AbstractGlobalImageFeature::SplitDouble(std::string text, char separator)
  {
    std::vector<double> result;
    std::istringstream input(text);
    std::string piece;
    while (std::getline(input, piece, separator))
    {
      if (piece.find_first_not_of(" \t\n\v\f\r") == std::string::npos)
        vexoThrow() << "Empty entry in the list \"" << text << "\" separated by '" << separator << "'";
      std::istringstream number(piece);
      // Fixes the decimal point to '.', whatever global locale the application has set.
      number.imbue(std::locale::classic());
      // A piece that does not start with a number leaves 0 in the value.
      double value = 0.0;
      number >> value;
      result.push_back(value);
    }
    return result;
  }
} // namespace vexo
