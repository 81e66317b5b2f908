/*
 * Binds the package accessor to NativeDialogsStandIn, so callers depend on the interface alone.
 */
#include "engine/sdk/dialogs/NativeDialogs.h"

#include "engine/sdk/dialogs/NativeDialogsStandIn.h"

namespace engine::sdk {

INativeDialogs& NativeDialogs() {
    return NativeDialogsStandIn::Instance();
}

} // namespace engine::sdk
