// request_copy.h - the copy of the host's request that one call works from.
#pragma once

#include "api/layout_api.h"

namespace blockseg {

// The request of the calling thread's current (or last) call, copied whole at its start.
extern thread_local CLayoutRequest g_request;

}  // namespace blockseg
