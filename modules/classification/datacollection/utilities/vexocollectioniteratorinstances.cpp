// The collection iterators are compiled once, for masks and labels (unsigned char) and for features,
// probabilities and weights (double).
#include "vexocollectionimageiterator.hxx"

namespace vexo
{
  template class CollectionImageIterator<unsigned char, 3>;
  template class CollectionImageIterator<double, 3>;
} // namespace vexo
