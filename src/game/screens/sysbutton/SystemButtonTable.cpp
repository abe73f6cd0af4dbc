// Reading "system1.lib" with the table tokenizer.
#include "game/screens/sysbutton/SystemButtonTable.h"

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "resource/Tokenizer.h"

namespace {

// Lines between the picture section's end and the first button block (column titles and notes).
constexpr int kSkippedLines = 9;
// One row per state, in state order, so the row read as s fills states[s].
constexpr int kStateLines = SystemButton::kStates;

class Lines {
 public:
  // Keeps only a view, so the text has to outlive this reader.
  explicit Lines(std::string_view text) : m_text(text) {}
  // The next line into `line`; false at the end of the text.
  bool Next(std::string& line) {
    if (m_position >= m_text.size()) return false;
    m_position += ReadLine(m_text, m_position, line);
    return true;
  }

 private:
  std::string_view m_text;
  size_t m_position = 0;
};

std::string Field(std::string_view line, int index) {
  std::string field;
  GetField(line, field, ",", index);
  return field;
}

int32_t IntField(std::string_view line, int index) {
  return ParseLeadingInt(Field(line, index));
}

// substr clamps to the line's length, so a line shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Parses into a local table and moves it out only after the closing line is found. The caller's
// table is cleared first, so every early false leaves it empty.
bool ParseSystemButtonTable(std::string_view text, SystemButtonTable& table) {
  table.Clear();
  // The marks are converted to Shift_JIS once, because the file's bytes are compared with them
  // directly.
  static const std::string kPicturesEnd = sjis(u8"□画像定義終了");
  static const std::string kTableEnd = sjis(u8"□定義終了");
  static const std::string kMark = sjis(u8"○");
  static const std::string kNone = sjis(u8"×");
  static const std::string kAbsolute = sjis(u8"絶対");
  static const std::string kHidden = sjis(u8"非表示");
  Lines lines(text);
  std::string line;
  SystemButtonTable read;
  for (int i = 0; i < 2; ++i)
    if (!lines.Next(line)) return false;
  for (;;) {
    if (!lines.Next(line)) return false;
    if (StartsWith(line, kPicturesEnd)) break;
    std::string file = Field(line, 1);
    // An unused slot is stored too, since the state rows refer to pictures by index: with "×" in
    // the second row, the third row's picture is still number 2.
    read.pictures.push_back(file == kNone ? std::string() : file);
  }
  for (int i = 0; i < kSkippedLines; ++i)
    if (!lines.Next(line)) return false;
  for (;;) {
    if (!lines.Next(line)) return false;
    if (StartsWith(line, kTableEnd)) break;
    SystemButton button;
    button.clickable = Field(line, 1) == kMark;
    button.name = CutSjis(Field(line, 2), SystemButton::kMaxName);
    button.draggable = Field(line, 3) == kMark;
    std::string position = Field(line, 4);
    // Anything but the absolute mark is read as the number of the parent button.
    button.parent = position == kAbsolute ? SystemButton::kAbsolute : ParseLeadingInt(position);
    // Column 5 counts for absolute buttons only; a relative one is stored as visible whatever it
    // says.
    button.visible = button.parent != SystemButton::kAbsolute || Field(line, 5) != kHidden;
    for (int s = 0; s < kStateLines; ++s) {
      if (!lines.Next(line)) return false;
      SystemButtonState& state = button.states[s];
      state.picture = IntField(line, 1);
      state.x = IntField(line, 2);
      state.y = IntField(line, 3);
      state.sourceX = IntField(line, 4);
      state.sourceY = IntField(line, 5);
      state.width = IntField(line, 6);
      state.height = IntField(line, 7);
    }
    // Runs before the push_back, so the size is this button's own index: if buttons 0 and 3 are
    // absolute, groups becomes {0, 3}. An absolute button beyond the limit is still stored but
    // gets no group.
    if (button.parent == SystemButton::kAbsolute && read.groups.size() < SystemButtonTable::kMaxGroups)
      read.groups.push_back(static_cast<int>(read.buttons.size()));
    read.buttons.push_back(std::move(button));
  }
  table = std::move(read);
  return true;
}
