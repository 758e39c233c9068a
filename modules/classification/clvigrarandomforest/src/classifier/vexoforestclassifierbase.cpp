/*
 * Keeps a forest classifier's training parameters, its vigra forest and its tree weights in step
 * with each other. The property list is the source of the parameters: setters only write
 * properties, and the list's modified event runs ConvertParameter, which rebuilds the parameter
 * record from a table of keys, fields and defaults. Taking over a finished forest writes the
 * options it was trained with back into that list. Predict reads the forest alone and leaves
 * labels and class probabilities in members of the object.
 */
#include "vexoforestclassifierbase.h"

#include <itkCommand.h>

#include "quolog.h"
#include "vexoeps.h"
#include "vexoforestprediction.h"

namespace vexo
{
  namespace
  {
    namespace keys = ForestParameterKeys;

    using Record = RandomForestParameter;

    /** One parameter: its key, its labels in PrintParameter, its field of the record (one of the
     *  three member pointers) and its default. */
    struct ParameterEntry
    {
      const char *key;
      const char *label;
      const char *notSetLabel;
      // Exactly one of the three member pointers is set in each entry; which one decides the type
      // under which the property is read and printed.
      bool Record::*flag;
      int Record::*number;
      double Record::*value;
      // Held as a double for all three kinds: 20.0 becomes the int 20, and for a flag anything but
      // 0.0 means true.
      double fallback;
    };

    // In the order in which ConvertParameter reads them.
    const ParameterEntry Parameters[] = {
      {keys::UsePointBasedWeight, "usepointbasedweight\t", "usepointbasedweight\tNOT SET (default ", &Record::UsePointBasedWeight, nullptr,
       nullptr, 0.0},
      {keys::UseRandomSplit, "userandomsplit\t", "userandomsplit\tNOT SET (default ", &Record::UseRandomSplit, nullptr, nullptr, 0.0},
      {keys::TreeDepth, "treedepth\t\t", "treedepth\t\tNOT SET (default ", nullptr, &Record::MaximumTreeDepth, nullptr, 20.0},
      {keys::TreeCount, "treecount\t\t", "treecount\t\tNOT SET (default ", nullptr, &Record::TreeCount, nullptr, 100.0},
      {keys::MinimalSplitNodeSize, "minimalsplitnodesize\t", "minimalsplitnodesize\tNOT SET (default ", nullptr,
       &Record::MinimumSplitNodeSize, nullptr, 5.0},
      {keys::Precision, "precision\t\t", "precision\t\tNOT SET (default ", nullptr, nullptr, &Record::Precision, vexo::eps},
      {keys::SamplesPerTree, "samplespertree\t", "samplespertree\tNOT SET (default ", nullptr, nullptr, &Record::SamplesPerTree, 0.6},
      {keys::SampleWithReplacement, "samplewithreplacement\t", "samplewithreplacement\tNOT SET (default ", &Record::SampleWithReplacement,
       nullptr, nullptr, 1.0},
      {keys::Lambda, "lambda\t\t", "lambda\t\tNOT SET (default ", nullptr, nullptr, &Record::WeightLambda, 1.0},
    };

    /** Reads the entry's property into the record, or its default when the list has no property of
     *  the entry's type under the key; tells whether it was found. */
    bool ReadEntry(const PropertyList &list, const ParameterEntry &entry, Record &record)
    {
      // A property stored under the right key but with another type counts as not found, so the
      // default replaces it.
      if (entry.flag != nullptr)
      {
        if (list.GetBoolProperty(entry.key, record.*entry.flag))
          return true;
        record.*entry.flag = entry.fallback != 0.0;
      }
      else if (entry.number != nullptr)
      {
        if (list.GetIntProperty(entry.key, record.*entry.number))
          return true;
        record.*entry.number = static_cast<int>(entry.fallback);
      }
      else
      {
        if (list.GetDoubleProperty(entry.key, record.*entry.value))
          return true;
        record.*entry.value = entry.fallback;
      }
      return false;
    }

    void PrintEntry(std::ostream &out, const ParameterEntry &entry, const Record &record)
    {
      if (entry.flag != nullptr)
        out << record.*entry.flag;
      else if (entry.number != nullptr)
        out << record.*entry.number;
      else
        out << record.*entry.value;
    }

    /** Positions in Parameters in the order in which PrintParameter writes them. */
    constexpr int PrintOrder[] = {0, 1, 2, 4, 5, 6, 7, 3, 8};

    /** vigra's code for sampling without stratification. */
    constexpr int NoStratification = 3;
  } // namespace

  // Only registers the observer; the record stays null until a property changes or
  // ConvertParameter is called.
  ForestClassifierBase::ForestClassifierBase() { this->ObserveProperties(); }

  // The record is copied by value, so later changes to one classifier's parameters do not reach
  // the other's; a null record stays null.
  ForestClassifierBase::ForestClassifierBase(const ForestClassifierBase &other)
    : AbstractClassifier(other),
      m_TreeWeights(other.m_TreeWeights),
      m_Parameter(other.m_Parameter ? std::make_unique<Parameter>(*other.m_Parameter) : nullptr),
      m_Forest(other.m_Forest)
  {
    // The callback is bound to one object, so the copy needs its own registration and its own tag.
    this->ObserveProperties();
  }

  // The registered command holds a plain pointer to this object, so a list that lives on would
  // otherwise call into a destroyed classifier at its next change.
  ForestClassifierBase::~ForestClassifierBase()
  {
    // The list may outlive the classifier in another owner's hands.
    this->GetPropertyList()->RemoveObserver(m_ObserverTag);
  }

  void ForestClassifierBase::ObserveProperties()
  {
    auto command = itk::SimpleMemberCommand<ForestClassifierBase>::New();
    command->SetCallbackFunction(this, &ForestClassifierBase::ConvertParameter);
    m_ObserverTag = this->GetPropertyList()->AddObserver(itk::ModifiedEvent(), command);
  }

  // Rereads every entry on each call, whichever property changed, so a property that has been
  // removed falls back to its default.
  void ForestClassifierBase::ConvertParameter()
  {
    if (!m_Parameter)
      m_Parameter = std::make_unique<Parameter>();
    QUOLOG_INFO(this->GetNameOfClass()) << "Convert Parameter";
    const PropertyList &list = *this->GetPropertyList();
    for (const ParameterEntry &entry : Parameters)
      ReadEntry(list, entry, *m_Parameter);
    // Not a property, so it is set by hand after the table has been read.
    m_Parameter->Stratification = NoStratification;
  }

  void ForestClassifierBase::PrintParameter(std::ostream &out)
  {
    // A null record means that no conversion has happened yet; nothing is written to the stream
    // then.
    if (!m_Parameter)
    {
      QUOLOG_WARN(this->GetNameOfClass()) << "Parameters are not initialized. Please call ConvertParameter() first!";
      return;
    }
    this->ConvertParameter();
    const PropertyList &list = *this->GetPropertyList();
    for (const int position : PrintOrder)
    {
      const ParameterEntry &entry = Parameters[position];
      // Read again only to learn whether the property is set, which ConvertParameter does not
      // report.
      const bool set = ReadEntry(list, entry, *m_Parameter);
      // The label for a missing property opens a parenthesis that is closed after the value:
      // without "treecount" the line ends in "NOT SET (default 100)".
      out << (set ? entry.label : entry.notSetLabel);
      PrintEntry(out, entry, *m_Parameter);
      out << (set ? "" : ")") << "\n";
    }
  }

  void ForestClassifierBase::UsePointWiseWeight(bool value)
  {
    AbstractClassifier::UsePointWiseWeight(value);
    // ConvertParameter takes the flag from this property, so the record follows only through this
    // call.
    this->GetPropertyList()->SetBoolProperty(keys::UsePointBasedWeight, value);
  }

  // These setters check no ranges; the value reaches the record through the observer.
  void ForestClassifierBase::SetMaximumTreeDepth(int depth) { this->GetPropertyList()->SetIntProperty(keys::TreeDepth, depth); }
  void ForestClassifierBase::SetMinimumSplitNodeSize(int size) { this->GetPropertyList()->SetIntProperty(keys::MinimalSplitNodeSize, size); }
  void ForestClassifierBase::SetTreeCount(int count) { this->GetPropertyList()->SetIntProperty(keys::TreeCount, count); }
  void ForestClassifierBase::SetPrecision(double precision) { this->GetPropertyList()->SetDoubleProperty(keys::Precision, precision); }
  void ForestClassifierBase::SetSamplesPerTree(double fraction) { this->GetPropertyList()->SetDoubleProperty(keys::SamplesPerTree, fraction); }
  void ForestClassifierBase::SetWeightLambda(double lambda) { this->GetPropertyList()->SetDoubleProperty(keys::Lambda, lambda); }
  void ForestClassifierBase::UseSampleWithReplacement(bool value)
  {
    this->GetPropertyList()->SetBoolProperty(keys::SampleWithReplacement, value);
  }

  void ForestClassifierBase::SetRandomForest(const ForestType &forest)
  {
    forest.ext_param(); // refuses a forest that was never trained before anything changes
    const vigra::RandomForestOptions &options = forest.options();
    PropertyList &list = *this->GetPropertyList();
    // Each of these four calls can trigger a conversion. Tree depth, precision, lambda and the two
    // split flags are not taken from the forest and keep their present values.
    list.SetIntProperty(keys::MinimalSplitNodeSize, options.min_split_node_size_);
    list.SetIntProperty(keys::TreeCount, options.tree_count_);
    list.SetDoubleProperty(keys::SamplesPerTree, options.training_set_proportion_);
    list.SetBoolProperty(keys::SampleWithReplacement, options.sample_with_replacement_);
    m_Forest = forest;
  }

  // Weights that already form one column with one row per tree are kept. Any other shape is
  // replaced by ones: 50 x 1 weights for a forest of 100 trees become 100 ones, and so does a 1 x
  // 100 row.
  void ForestClassifierBase::MatchTreeWeights()
  {
    const Eigen::Index trees = m_Forest.tree_count();
    if (m_TreeWeights.rows() != trees || m_TreeWeights.cols() != 1)
      m_TreeWeights = Eigen::MatrixXd::Ones(trees, 1);
  }

  Eigen::MatrixXi ForestClassifierBase::Predict(const Eigen::MatrixXd &features)
  {
    // Does not affect this prediction, in which every tree has weight 1; it leaves the object with
    // one weight per tree.
    this->MatchTreeWeights();
    // Throws for a forest without trees, too few feature columns or NaN values, before either
    // output matrix is touched.
    detail::PredictForest(m_Forest, features, m_OutLabel, m_OutProbability);
    return m_OutLabel;
  }
} // namespace vexo
