#pragma once

#include <string>

#include "core/errors.h"

namespace historyscrub {

// What the last word on an error nothing else handled says: the error's class, the module and code
// address it was raised at, and its message.
std::wstring ApplicationErrorText(const PlatformError& error);

}  // namespace historyscrub
