// The player's options as the message windows and the sound channels read them: views of the option
// file's settings record, so a change of the record shows at once.
#pragma once

#include "game/save/GameSettings.h"
#include "script/message/MessageSettings.h"
#include "sound/ChannelVolumes.h"

class CMessageOptions final : public IMessageSettings {
 public:
  explicit CMessageOptions(const GameSettings& settings) : m_settings(settings) {}

  int TextSpeed() const override { return m_settings.Record().textSpeed; }
  int WindowOpacityPercent() const override { return m_settings.Record().windowOpacityPercent; }
  TextColour FrameTint() const override;
  uint8_t FrameAlpha() const override { return m_settings.Record().windowOpacity; }
  TextColour TextColourSetting() const override;
  bool ReadTextToldApart() const override { return m_settings.Record().tellReadTextApart != 0; }

 private:
  const GameSettings& m_settings;
};

// The volume levels, mutes and voice options of the record, in the form the sound channels take.
SoundVolumeSettings SoundVolumesOf(const GameSettings& settings);
