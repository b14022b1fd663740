/*
 * Clears the process's dumpable flag and reports whether the kernel agreed.
 */
#include "platform/Undumpable.h"

#include <sys/prctl.h>

namespace bw {

bool MakeProcessUndumpable() { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }

}  // namespace bw
