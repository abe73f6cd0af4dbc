// The SDL2 backend: a real window, SDL events turned into window messages, SDL message boxes.
#pragma once

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace platform {

// Null (and *error set) when SDL's video cannot start, for example without a display.
std::unique_ptr<Backend> CreateSdlBackend(std::string* error);

}  // namespace platform
