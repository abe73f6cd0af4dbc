// The sound device on SDL2's audio output: the mixer runs in SDL's audio callback.
#pragma once

#include <memory>
#include <string>

#include "platform/AudioDevice.h"

namespace platform {

// Null (and *error set) when SDL has no audio output; the game then runs silent.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice(std::string* error);

}  // namespace platform
