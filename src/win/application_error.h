#pragma once

#include "core/errors.h"

namespace historyscrub {

// The last word on an error nothing else handled: a task-modal box naming the error's class, the module
// and code address it was raised at, and its message.
void ShowApplicationError(const PlatformError& error);

}  // namespace historyscrub
