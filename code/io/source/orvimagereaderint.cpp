// The typed readers of unsigned int and int, in 2-D and 3-D.
#include "orvimagereader.hxx"

namespace orv
{
  namespace io
  {
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned int, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned int, 3)
    ORV_IO_IMAGE_READER_INSTANCE(, int, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, int, 3)
  } // namespace io
} // namespace orv
