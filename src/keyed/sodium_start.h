// The crypto library must be started once before any use; starting it again is harmless.
#pragma once

namespace keyed {

// False when the library cannot start (no random source): nothing keyed may then be done.
bool StartSodium();

} // namespace keyed
