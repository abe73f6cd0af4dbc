// Speaker lines and the text log's form of a page.
#include "script/message/SpeakerLine.h"

#include <algorithm>
#include <cstring>

#include "platform/Sjis.h"

// Splits a speaker's name off a text token, and turns a page's cells into one line for the text
// log. The split copies nothing: name and rest are views into the caller's text and last only as
// long as it does. The log line is gathered in Shift_JIS and converted to UTF-8 at the end.
bool SplitSpeakerLine(std::string_view text, std::string_view& name, std::string_view& rest) {
  static const std::string kOpen = sjis(u8"【"), kClose = sjis(u8"】");
  if (text.substr(0, kOpen.size()) != kOpen) return false;
  // Character by character, so that a trail byte never starts a match.
  size_t i = kOpen.size();
  // A lead byte at the very end advances by 1, so i never passes the end of the text.
  while (i < text.size() && text.substr(i, kClose.size()) != kClose)
    i += platform::IsSjisLead(text[i]) && i + 1 < text.size() ? 2 : 1;
  if (i >= text.size()) return false;
  name = text.substr(kOpen.size(), i - kOpen.size());
  // For "【AB】", CR, LF, "Hi", i is 4 and after goes from 6 to 8, leaving "Hi". A second line break
  // would stay in rest.
  size_t after = i + kClose.size();
  if (after < text.size() && text[after] == '\r') ++after;
  if (after < text.size() && text[after] == '\n') ++after;
  rest = text.substr(after);
  return true;
}

std::string TextLogLine(const MessageWindowRecord& record, int firstCell) {
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  std::string sjisText;
  for (int i = std::max(firstCell, 0); i < n; ++i) {
    const MessageCell& c = record.cells[i];
    if (c.kind == kCellWide || c.kind == kCellNarrow) sjisText.append(c.ch, strnlen(c.ch, sizeof c.ch));
    // An automatic break has empty text and adds no space, so a word wrapped by the layout stays
    // whole.
    if (c.kind == kCellBreak && c.ch[0] != '\0' && !sjisText.empty() && sjisText.back() != ' ') sjisText += ' ';
    for (int r = 0; r < std::clamp(record.rubyCount, 0, MessageWindowRecord::kMaxRuby); ++r) {
      const RubyEntry& e = record.ruby[r];
      // Ruby follows the last cell of its base: over cells 3..4 it is added after cell 4.
      if (e.active && e.last == i) sjisText += "(" + std::string(e.text, strnlen(e.text, sizeof e.text)) + ")";
    }
  }
  while (!sjisText.empty() && sjisText.back() == ' ') sjisText.pop_back();
  std::string speaker(record.speaker, strnlen(record.speaker, sizeof record.speaker));
  std::string line = speaker.empty() ? std::string() : platform::SjisToUtf8(speaker) + ": ";
  return line + platform::SjisToUtf8(sjisText);
}
