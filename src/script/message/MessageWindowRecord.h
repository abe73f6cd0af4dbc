// The record of one message window: the page's character cells, ruby, choice rows, speaker and settings.
// Save files keep it whole as one 21292-byte block, so every field has a fixed offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TextColour {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
  bool operator==(const TextColour&) const = default;
};

enum CellKind : int32_t {
  kCellWide = 0,          // a two-byte character
  kCellNarrow = 1,        // a one-byte character
  kCellBreak = 2,         // a line break, written or automatic
  kCellDroppedBreak = 3,  // a written line break right after an automatic one: takes no space
  kCellIcon = 4,          // an icon picture
};

// One character of the page (36 bytes).
struct MessageCell {
  char ch[4] = {};  // one or two bytes and a terminator; "\r\n" for a written line break, empty for an automatic one
  int32_t kind = kCellWide;
  int32_t size = 0;
  int32_t x = 0;  // within the page, from the layout
  int32_t y = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t spare = 0;
  int32_t line = 0;
  int32_t icon = 0;
  int32_t reveal = 0;  // 0 hidden, 1..9 fading in, 10 shown
};
static_assert(sizeof(MessageCell) == 36);

// Ruby over a run of cells (56 bytes).
struct RubyEntry {
  int32_t active = 0;
  int32_t first = 0;  // first and last cell of the base text
  int32_t last = 0;
  char text[32] = {};
  int32_t x = 0;  // layout position of the first base cell
  int32_t y = 0;
  int32_t spare = 0;
};
static_assert(sizeof(RubyEntry) == 56);

// A row of an open text choice, kept in the choice text area (272 bytes).
struct ChoiceRow {
  int32_t active = 0;
  int32_t first = 0;
  int32_t last = 0;
  char text[260] = {};
};
static_assert(sizeof(ChoiceRow) == 272);

enum TextAlign : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// The window's settings (80 bytes).
struct WindowSettings {
  char frameFile[32] = {};  // WinImage; empty for window 0's built-in frame
  int32_t hidden = 1;
  int32_t fadeStep = 0;  // 255..0 while the window fades
  TextColour colour;
  TextColour defaultColour;
  uint8_t spare[2] = {};
  int32_t fontSize = 22;  // kept twice, as the record always held it
  int32_t fontSize2 = 22;
  int32_t defaultFontSize = 22;
  int32_t defaultFontSize2 = 22;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t vertical = 0;
  int32_t align = kAlignLeft;
};
static_assert(sizeof(WindowSettings) == 80);

struct MessageWindowRecord {
  static constexpr int kMaxCells = 400;
  static constexpr int kMaxLines = 20;
  static constexpr int kMaxRuby = 20;
  static constexpr int kMaxChoiceRows = 20;
  static constexpr size_t kSpeakerSize = 64;

  MessageCell cells[kMaxCells];
  int32_t cellCount = 0;
  float column = 0;  // of the next character, in full-width characters
  int32_t lineHeight[kMaxLines] = {};
  int32_t lineEnd[kMaxLines] = {};  // index of the line-break cell ending each line
  RubyEntry ruby[kMaxRuby];
  int32_t rubyCount = 0;
  ChoiceRow choices[kMaxChoiceRows];
  int32_t vertical = 0;  // vertical writing in effect for this page
  char speaker[kSpeakerSize] = {};
  int32_t revealed = 0;  // cells revealed so far
  int32_t windowX = 0;
  int32_t windowY = 0;
  WindowSettings settings;
};

inline constexpr size_t kMessageCellSize = 36;
inline constexpr size_t kRubyEntrySize = 56;
inline constexpr size_t kChoiceRowSize = 272;
inline constexpr size_t kWindowSettingsSize = 80;
inline constexpr size_t kMessageWindowRecordSize = 21292;
// Where WinClear stops zeroing: the window position and the settings stay.
inline constexpr size_t kWindowPositionOffset = 21204;
static_assert(sizeof(MessageWindowRecord) == kMessageWindowRecordSize);
static_assert(offsetof(MessageWindowRecord, cellCount) == 14400);
static_assert(offsetof(MessageWindowRecord, lineHeight) == 14408);
static_assert(offsetof(MessageWindowRecord, ruby) == 14568);
static_assert(offsetof(MessageWindowRecord, choices) == 15692);
static_assert(offsetof(MessageWindowRecord, speaker) == 21136);
static_assert(offsetof(MessageWindowRecord, windowX) == kWindowPositionOffset);
static_assert(offsetof(MessageWindowRecord, settings) == 21212);

// Font sizes from scripts and save files are held to this range.
inline constexpr int kMinFontSize = 8;
inline constexpr int kMaxFontSize = 128;
inline constexpr int kDefaultFontSize = 22;
int ClampFontSize(int size);

// The settings a window starts a game with: hidden, size 22, the configured text colour.
WindowSettings InitialWindowSettings(TextColour configured);

// Little-endian bytes, field by field, whatever the compiler's layout: kMessageWindowRecordSize bytes.
void WriteMessageWindowRecord(const MessageWindowRecord& record, uint8_t* out);
// The record from its bytes, made safe to use: counts, indices, kinds, sizes, steps and switches held
// to their ranges, every text terminated, and cells that would open a 21st line dropped.
void ReadMessageWindowRecord(const uint8_t* in, MessageWindowRecord& record);
void WriteWindowSettings(const WindowSettings& settings, uint8_t* out);
WindowSettings ReadWindowSettings(const uint8_t* in);

// WinClear: everything before the window position becomes zero; position and settings stay.
void ClearPage(MessageWindowRecord& record);
// Stores the speaker, cut to 63 bytes without splitting a two-byte character.
void SetSpeaker(MessageWindowRecord& record, std::string_view name);
// True when the page holds cells.
inline bool HasCells(const MessageWindowRecord& record) {
  return record.cellCount > 0;
}
