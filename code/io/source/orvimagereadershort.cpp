// The typed readers of unsigned short and short, in 2-D and 3-D.
#include "orvimagereader.hxx"

namespace orv
{
  namespace io
  {
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned short, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, unsigned short, 3)
    ORV_IO_IMAGE_READER_INSTANCE(, short, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, short, 3)
  } // namespace io
} // namespace orv
