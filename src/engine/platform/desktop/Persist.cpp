#include "engine/platform/PrivateFiles.h"

namespace engine {

// A write on the desktop lasts once it is on the disk; the files' own syncs see to that.
void PrivateFiles::Persist() {}

} // namespace engine
