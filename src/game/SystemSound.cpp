// The shell's sound channels on the sound family's system channels.
#include "game/SystemSound.h"

#include "script/GameMain.h"
#include "script/sound/SoundFamily.h"

// Forwards the screens' sound requests to the sound family, which is looked up through the game at
// each call, so no channel state is kept here. Play and PlayOnce differ only in the last argument,
// which makes the file loop.
bool CSystemChannels::Play(int channel, std::string_view file) {
  return m_game.Get<CSoundFamily>().PlaySystem(channel, file, true);
}

bool CSystemChannels::PlayOnce(int channel, std::string_view file) {
  return m_game.Get<CSoundFamily>().PlaySystem(channel, file, false);
}

// A channel outside 0..37 counts as silent, and the sound family is not asked for it.
bool CSystemChannels::IsPlaying(int channel) {
  if (channel < 0 || channel >= kChannels) return false;
  return m_game.Get<CSoundFamily>().SystemChannel(channel).IsPlaying() != 0;
}

void CSystemChannels::FadeOut(int channel, uint32_t ms) {
  m_game.Get<CSoundFamily>().FadeOutSystem(channel, ms);
}

// Numbers outside 0..37 are ignored, as in IsPlaying.
void CSystemChannels::Stop(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  m_game.Get<CSoundFamily>().SystemChannel(channel).Stop();
}

void CSystemChannels::ApplyVolumes() {
  m_game.Get<CSoundFamily>().ApplyVolumes();
}

std::string CSystemChannels::Dump() {
  return m_game.Get<CSoundFamily>().DumpSystemChannels();
}
