// request_copy.h - the copy of the host's request that one call works from.
#pragma once

#include "platform/module_state.h"

#include "api/layout_api.h"

namespace blockseg {

// The request of the calling thread's current (or last) call, copied whole at its start.
BLOCKSEG_MODULE_STATE CLayoutRequest g_request;

}  // namespace blockseg
