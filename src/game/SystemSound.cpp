// The placeholder of the system channels: one streaming buffer a channel.
#include "game/SystemSound.h"

#include "sound/SoundManager.h"

CSystemSoundPlaceholder::~CSystemSoundPlaceholder() {
  for (auto& channel : m_channels)
    if (channel) channel->buffer.Release();
}

CSystemSoundPlaceholder::Channel* CSystemSoundPlaceholder::At(int channel) {
  if (channel < 0 || channel >= kChannels) return nullptr;
  auto& slot = m_channels[static_cast<size_t>(channel)];
  if (!slot) slot = std::make_unique<Channel>();
  return slot.get();
}

bool CSystemSoundPlaceholder::Play(int channel, std::string_view file) {
  Channel* c = At(channel);
  if (!c) return false;
  c->buffer.Release();
  if (!Files().LoadFile(file, kKindSound, c->file)) return false;
  if (m_manager.CreateBuffer(c->buffer, c->file.data(), static_cast<uint32_t>(c->file.size()), kSoundStream) != 0)
    return false;
  return c->buffer.Play(1) == kPlayStarted;
}

bool CSystemSoundPlaceholder::IsPlaying(int channel) {
  Channel* c = At(channel);
  return c && c->buffer.IsPlaying() != 0;
}

void CSystemSoundPlaceholder::FadeOut(int channel, uint32_t) {
  Stop(channel);
}

void CSystemSoundPlaceholder::Stop(int channel) {
  if (Channel* c = At(channel)) c->buffer.Stop();
}
