/*
 * Joins a file reader and a file writer in one object: each confidence query goes to its own half,
 * and both halves are registered and unregistered together.
 */
#include "vexoabstractfileio.h"

namespace vexo
{
  IFileIO::ConfidenceLevel AbstractFileIOReader::GetReaderConfidenceLevel() const { return AbstractFileReader::GetConfidenceLevel(); }

  IFileIO::ConfidenceLevel AbstractFileIOWriter::GetWriterConfidenceLevel() const { return AbstractFileWriter::GetConfidenceLevel(); }

  AbstractFileIO::AbstractFileIO(const std::string &baseDataType) : AbstractFileIOWriter(baseDataType) {}

  AbstractFileIO::Registrations AbstractFileIO::RegisterService(us::ModuleContext *context)
  {
    Registrations registrations;
    registrations.first = AbstractFileReader::RegisterService(context);
    try
    {
      registrations.second = AbstractFileWriter::RegisterService(context);
    }
    catch (...)
    {
      // The reader half is already registered when the writer's registration throws; withdrawing
      // it before rethrowing keeps a failed call from leaving half a pair behind.
      AbstractFileReader::UnregisterService();
      throw;
    }
    return registrations;
  }

  void AbstractFileIO::UnregisterService()
  {
    AbstractFileReader::UnregisterService();
    AbstractFileWriter::UnregisterService();
  }
} // namespace vexo
