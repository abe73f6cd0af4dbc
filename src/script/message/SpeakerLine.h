// Text that reaches the player, seen from outside the window: the speaker line of a text token, and a
// page as one line of UTF-8 for the text log.
#pragma once

#include <string>
#include <string_view>

#include "script/message/MessageWindowRecord.h"

// A text token beginning with "【": the name is the text up to "】"; after it one CR and one LF are skipped
// when present. False when the text does not begin with "【" or has no "】" (then it is plain text).
bool SplitSpeakerLine(std::string_view text, std::string_view& name, std::string_view& rest);

// The page as the text log writes it: "name: text" or "text", ruby as "base(ruby)", written line breaks
// as one space; UTF-8. From `firstCell` on: a page that grows over several waits is logged piece by piece,
// each piece with the speaker.
std::string TextLogLine(const MessageWindowRecord& record, int firstCell = 0);
