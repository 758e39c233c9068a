// The typed readers of unsigned long and long, in 2-D and 3-D.
#include "orvimagereader.hxx"

namespace orv
{
  namespace io
  {
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned long, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned long, 3)
    ORV_IO_IMAGE_READER_INSTANCE(, long, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, long, 3)
  } // namespace io
} // namespace orv
