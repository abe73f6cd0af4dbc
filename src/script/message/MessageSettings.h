// The player's options the message windows read: text speed, window opacity, the frame's tint and alpha,
// the text colour and the read-text style. The defaults are those of a fresh settings record; the option
// file's record answers instead once it is wired.
#pragma once

#include <cstdint>

#include "script/message/MessageWindowRecord.h"

class IMessageSettings {
 public:
  virtual ~IMessageSettings() = default;

  // 0..9; 9 shows a page at once (settings record offset 88).
  virtual int TextSpeed() const { return 6; }
  // 0..100 (offset 416).
  virtual int WindowOpacityPercent() const { return 60; }
  // Laid over the pure magenta of "win.BMP" (offsets 4..6).
  virtual TextColour FrameTint() const { return {119, 119, 119}; }
  // Replaces alpha 93 of "win.BMP" (offset 7).
  virtual uint8_t FrameAlpha() const { return 153; }
  // The windows' text colour when a game starts (offsets 8..10).
  virtual TextColour TextColourSetting() const { return {255, 255, 255}; }
  // Read text is drawn in the read-text style (offset 52).
  virtual bool ReadTextToldApart() const { return true; }
};
