// VLVector: the same growable, index-checked array as VLArray under the name some callers use.
#ifndef VELLRT_VLVECTOR_H
#define VELLRT_VLVECTOR_H

#include <vellrt/vlarray.h>

namespace vell {

template <class T>
class VLVector : public VLArray<T> {
public:
    using VLArray<T>::VLArray;
};

} // namespace vell

#endif
