#ifndef VEXORANDOMFORESTFILEIO_H
#define VEXORANDOMFORESTFILEIO_H

#include "vexoabstractfileio.h"

namespace vexo
{
  /** Reader and writer service of ".forest" files: an HDF5 file holding a VigraRandomForestClassifier's
   *  vigra forest in vigra's layout in the root group (with the classifier's "treedepth" as
   *  "_ext_param/max_tree_depth"), and in the group "/_vexoOptions" the tree weights ("treeWeights",
   *  HDF5 dimensions [1, trees]) and the item names ("itemList", one text, each name followed by
   *  ";"). Reading and writing switch the process's C locale to "C" and leave it so. The writer
   *  writes that file under the extensions ".forest" and ".hdf5"; the reader reads ".forest" files.
   *
   *  Reading opens the file read-only and checks it before and after vigra's import: a file from
   *  outside is refused with an error naming it unless it is a sound forest. The object registers
   *  itself with the I/O facade when it is constructed; programs reach it through IOUtil. */
  class RandomForestFileIO : public AbstractFileIO
  {
  public:
    /** The extension of the files the reader takes and the writer writes, without its dot. */
    static constexpr const char *ForestExtension = "forest";
    /** The further extension the writer writes the same file under (the scene serializer's
     *  "<unique>_<hint>.hdf5", the image-folder training's "RandomForest.hdf5"); not read. */
    static constexpr const char *Hdf5Extension = "hdf5";

    RandomForestFileIO();
    /** A copy with the same mime type and descriptions; copies are not registered. */
    RandomForestFileIO(const RandomForestFileIO &other);
    ~RandomForestFileIO() override;

    /** Supported for a file named "*.forest" (the extension compared exactly) that opens read-only as
     *  HDF5 and holds the groups "_options" and "_ext_param"; Unsupported otherwise or on any error. */
    ConfidenceLevel GetReaderConfidenceLevel() const override;
    /** Supported when the input is a VigraRandomForestClassifier. */
    ConfidenceLevel GetWriterConfidenceLevel() const override;

    /** One VigraRandomForestClassifier with the file's forest, "treedepth", tree weights and item
     *  names; empty (after a logged error) without an input location. Throws vexo::Exception naming
     *  the file when it is not a sound forest file. */
    std::vector<BaseData::Pointer> Read() override;
    /** Writes a new file (replacing any file of that name) at the output location; logs an error and
     *  writes nothing without an input or an output location. Tree weights that are not one per tree
     *  are written as ones, as prediction uses them. Throws when the forest was never trained or the
     *  file cannot be written, and then leaves no file. */
    void Write() override;

  protected:
    AbstractFileIO *IOClone() const override;
  };
} // namespace vexo

#endif
