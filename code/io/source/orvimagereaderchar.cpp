// The typed readers of unsigned char and char, in 2-D and 3-D.
#include "orvimagereader.hxx"

namespace orv
{
  namespace io
  {
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned char, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned char, 3)
    ORV_IO_IMAGE_READER_INSTANCE(, char, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, char, 3)
  } // namespace io
} // namespace orv
