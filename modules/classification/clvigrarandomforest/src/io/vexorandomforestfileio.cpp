/*
 * Stores a trained vigra random forest, with its tree depth, tree weights and item names, in one
 * HDF5 file and loads it back, as a reader and a writer service. Write lets vigra export the
 * forest at the root, then adds the extra values in two groups of their own. Read checks the file,
 * imports the forest, checks the trees and puts the extras on a new classifier. Both switch to the
 * C locale before any HDF5 work. Errors during that work are rethrown with the path in the
 * message; an empty path or a wrong input is only logged.
 */
#include "vexorandomforestfileio.h"

#include <clocale>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <usgetmodulecontext.h>
#include <vigra/hdf5impex.hxx>
#include <vigra/random_forest_hdf5_impex.hxx>

#include "quolog.h"
#include "vexoforestfilecheck.h"
#include "vexoiomimetypes.h"
#include "vexovigrarandomforestclassifier.h"

namespace vexo
{
  namespace
  {
    namespace names = detail::ForestFileNames;

    // Reader, writer and mime type comment share this text, and the module activator test finds
    // the services by it.
    constexpr const char *Description = "Vigra Random Forest";
    constexpr const char *NoFileName = "Sorry, filename has not been set!";

    /** Numbers in the HDF5 layer and in vigra must not pick up a decimal comma. */
    void UseCLocale()
    {
      // A null second argument only queries the locale, so the process-wide setting is left
      // untouched when it is "C" already.
      const char *current = std::setlocale(LC_ALL, nullptr);
      if (current == nullptr || std::strcmp(current, "C") != 0)
        std::setlocale(LC_ALL, "C");
    }

    /** The text from the last "." after the last "/" or "\\" to the end; empty when there is none. */
    std::string LastExtension(const std::string &path)
    {
      const std::size_t folder = path.find_last_of("/\\");
      const std::size_t dot = path.find_last_of('.');
      // A dot inside a folder name does not count: "/data.v2/forest" has its last dot before its
      // last slash and gives an empty text, while "/data.v2/a.forest" gives ".forest".
      if (dot == std::string::npos || (folder != std::string::npos && dot < folder))
        return std::string();
      return path.substr(dot);
    }

    /** The names of an item text: each name ends with ";"; text after the last ";" is dropped. */
    std::vector<std::string> SplitItems(const std::string &text)
    {
      std::vector<std::string> items;
      std::string current;
      for (const char c : text)
      {
        if (c == ';')
        {
          // Two separators in a row yield an empty name: "a;;b" gives "a" and "", and the
          // unfinished "b" is dropped.
          items.push_back(current);
          current.clear();
        }
        else
          current += c;
      }
      return items;
    }
  } // namespace

  RandomForestFileIO::RandomForestFileIO() : AbstractFileIO(VigraRandomForestClassifier::GetStaticNameOfClass())
  {
    const std::string name = IOMimeTypes::DEFAULT_BASE_NAME() + ".forest";
    CustomMimeType mimeType(name);
    mimeType.SetComment(Description);
    mimeType.SetCategory("Vigra Random Forest File");
    mimeType.AddExtension(ForestExtension);
    AbstractFileReader::SetMimeTypePrefix(name);
    AbstractFileReader::SetMimeType(mimeType);
    this->SetReaderDescription(Description);
    // The facade uses a writer only with the extensions it lists. A forest file is an HDF5 file,
    // and forests are saved under ".hdf5" too (the scene serializer, the image-folder training), so
    // the writer lists both; the reader takes ".forest" files only.
    CustomMimeType writerMimeType = mimeType;
    writerMimeType.AddExtension(Hdf5Extension);
    AbstractFileWriter::SetMimeTypePrefix(name);
    AbstractFileWriter::SetMimeType(writerMimeType);
    this->SetWriterDescription(Description);
    // Registration comes last, when both mime types and both descriptions are in place for whoever
    // looks the service up.
    this->RegisterService(us::GetModuleContext());
  }

  RandomForestFileIO::RandomForestFileIO(const RandomForestFileIO &other) = default;

  RandomForestFileIO::~RandomForestFileIO() = default;

  AbstractFileIO *RandomForestFileIO::IOClone() const { return new RandomForestFileIO(*this); }

  IFileIO::ConfidenceLevel RandomForestFileIO::GetReaderConfidenceLevel() const
  {
    const std::string path = this->GetLocalFileName();
    // The comparison is case-sensitive, so ".FOREST" is unsupported. Testing the name first keeps
    // the check of the file itself to paths with the right extension.
    if (LastExtension(path) != ".forest")
      return Unsupported;
    return detail::LooksLikeForestFile(path) ? Supported : Unsupported;
  }

  IFileIO::ConfidenceLevel RandomForestFileIO::GetWriterConfidenceLevel() const
  {
    // The cast of a null input is null as well, so a writer without input reports Unsupported.
    return dynamic_cast<const VigraRandomForestClassifier *>(this->GetInput()) != nullptr ? Supported : Unsupported;
  }

  std::vector<BaseData::Pointer> RandomForestFileIO::Read()
  {
    const std::string path = this->GetInputLocation();
    if (path.empty())
    {
      QUOLOG_ERROR << NoFileName;
      return {};
    }
    UseCLocale();
    try
    {
      // This object stays alive to the end of the try block because the depth, weights and item
      // names are read from it after the import.
      const detail::ForestFile file(path);
      const int treeGroups = file.CheckBeforeImport();
      VigraRandomForestClassifier::ForestType forest;
      {
        // The inner scope closes vigra's own handle as soon as the forest is imported. The group
        // count taken before the import is then compared with what vigra built.
        vigra::HDF5File vigraFile(path, vigra::HDF5File::OpenReadOnly);
        vigra::rf_import_HDF5(forest, vigraFile, "");
      }
      detail::CheckImportedTrees(forest, treeGroups);

      auto classifier = VigraRandomForestClassifier::New();
      classifier->SetRandomForest(forest);
      // The depth, weights and item names are optional in the file; a missing one leaves the new
      // classifier's own value in place.
      if (const std::optional<int> depth = file.ReadMaximumTreeDepth())
        classifier->SetMaximumTreeDepth(*depth);
      if (std::optional<Eigen::MatrixXd> weights = file.ReadTreeWeights(forest.tree_count()))
        classifier->SetTreeWeights(std::move(*weights));
      if (const std::optional<std::string> items = file.ReadItemList())
      {
        std::vector<std::string> names = classifier->GetItemList();
        for (const std::string &item : SplitItems(*items))
          names.push_back(item);
        classifier->SetItemList(names);
      }
      return {classifier.GetPointer()};
    }
    catch (const std::exception &error)
    {
      // The what() text of an ITK exception also carries source file and line, so its plain
      // description is preferred for the message.
      const auto *itkError = dynamic_cast<const itk::ExceptionObject *>(&error);
      vexoThrow() << "Cannot read the forest file \"" << path << "\": " << (itkError ? itkError->GetDescription() : error.what());
    }
  }

  void RandomForestFileIO::Write()
  {
    const auto *classifier = dynamic_cast<const VigraRandomForestClassifier *>(this->GetInput());
    if (classifier == nullptr)
    {
      QUOLOG_ERROR << "Cannot write a forest file: the input is not a " << VigraRandomForestClassifier::GetStaticNameOfClass();
      return;
    }
    const std::string path = this->GetOutputLocation();
    if (path.empty())
    {
      QUOLOG_ERROR << NoFileName;
      return;
    }
    UseCLocale();
    try
    {
      const VigraRandomForestClassifier::ForestType &forest = classifier->GetRandomForest();
      const int trees = forest.tree_count();
      Eigen::MatrixXd weights = classifier->GetTreeWeights();
      // Weights that do not fit the forest are replaced by equal ones: 10 trees with a 0 x 0
      // matrix are written as ten rows of 1.
      if (weights.rows() != trees || weights.cols() != 1)
        weights = Eigen::MatrixXd::Ones(trees, 1);
      // 20 is what gets written if the property list does not supply a depth.
      int depth = 20;
      classifier->GetPropertyList()->GetIntProperty(ForestParameterKeys::TreeDepth, depth);
      std::string items;
      // The names "a" and "b" become "a;b;", the form SplitItems takes apart: the last name needs
      // its ";" too or it would be dropped.
      for (const std::string &item : classifier->GetItemList())
        items += item + ";";

      // Declared before the file, so it is destroyed after it, also when an exception unwinds the
      // block.
      const QuietHDF5 quiet;
      vigra::HDF5File file(path, vigra::HDF5File::New);
      vigra::rf_export_HDF5(forest, file, "");
      // The leading "/" makes the path absolute, whatever group the export left current. cd_mk
      // enters the group, creating it if needed, and the writes that follow land there.
      file.cd_mk(std::string("/") + names::ExtParam);
      file.write(names::MaxTreeDepth, static_cast<double>(depth));
      file.cd_mk(std::string("/") + names::VexoOptions);
      // The view wraps the matrix memory without a copy; a single column lies contiguously, so
      // both libraries see the same order.
      file.write(names::TreeWeights, vigra::MultiArrayView<2, double>(vigra::Shape2(weights.rows(), weights.cols()), weights.data()));
      file.write(names::ItemList, items.c_str());
      // Closing inside the try block lets a failed close reach the handler below.
      file.close();
    }
    catch (const std::exception &error)
    {
      std::error_code ignored;
      // Unwinding has already destroyed the file object, so its handle is released before the
      // partial file is removed. The error code overload does not throw on a failed removal, which
      // keeps the first error as the one reported.
      std::filesystem::remove(path, ignored);
      const auto *itkError = dynamic_cast<const itk::ExceptionObject *>(&error);
      vexoThrow() << "Cannot write the forest file \"" << path << "\": " << (itkError ? itkError->GetDescription() : error.what());
    }
  }
} // namespace vexo
