// SDL2 audio: 44100 Hz, stereo, signed 16-bit; SDL converts if the hardware wants something else.
#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

namespace platform {

namespace {

// Opens an SDL output device and lets SDL pull the mix: Callback hands SDL's buffer to Render on
// the device object. A failed Open needs no clean-up of its own, since the destructor undoes just
// the steps that m_initialised and m_device record.
constexpr int kCallbackFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override {
    // Closing the device ends the callbacks, which must happen before the object they use is gone.
    if (m_device) SDL_CloseAudioDevice(m_device);
    if (m_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* Name() const override { return "sdl"; }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    m_initialised = true;
    SDL_AudioSpec want{};
    want.freq = int(kDeviceRate);
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(kDeviceChannels);
    want.samples = kCallbackFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) {
      if (error) *error = SDL_GetError();
      return false;
    }
    m_writeAheadFrames = have.samples;
    // SDL opens devices paused; the callback starts here, once m_writeAheadFrames is set.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    // A stereo 16-bit frame takes 4 bytes, so 4096 bytes are 1024 frames.
    static_cast<SdlAudioDevice*>(self)->Render(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
  }

  bool m_initialised = false;
  SDL_AudioDeviceID m_device = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice(std::string* error) {
  auto device = std::make_unique<SdlAudioDevice>();
  if (!device->Open(error)) return nullptr;
  return device;
}

}  // namespace platform
