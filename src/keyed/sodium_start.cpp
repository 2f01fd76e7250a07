#include "keyed/sodium_start.h"

#include <sodium.h>

namespace keyed {

bool StartSodium() {
    // 0: started now; 1: started before; -1: failed.
    return sodium_init() >= 0;
}

} // namespace keyed
