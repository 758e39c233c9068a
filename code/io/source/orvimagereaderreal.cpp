// The typed readers of float and double, in 2-D and 3-D.
#include "orvimagereader.hxx"

namespace orv
{
  namespace io
  {
    ORV_IO_IMAGE_READER_INSTANCE(, float, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, float, 3)
    ORV_IO_IMAGE_READER_INSTANCE(, double, 2)
    ORV_IO_IMAGE_READER_INSTANCE(, double, 3)
  } // namespace io
} // namespace orv
