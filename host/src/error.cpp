/*
 * Defines the shared error reported when the host refuses memory.
 */
#include "mudbox/array.h"

namespace mudbox {

Error Error::s_cBadAlloc("The host refused the memory.");

}  // namespace mudbox
