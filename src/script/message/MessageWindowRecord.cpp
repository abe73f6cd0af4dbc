// Field-by-field little-endian form of the message-window record, its initial values and its checks.
#include "script/message/MessageWindowRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/TextLimits.h"

namespace {

// Turns a message-window record into a fixed block of little-endian bytes and back, and supplies
// its initial settings, page clearing and speaker storing. A Writer or Reader walks the caller's
// buffer with one running offset, so the write and read functions must name the same fields in the
// same order and width. Writing copies values as they stand. Reading holds counts, indices and
// switches to their ranges, first one by one and then across fields, because the line limit can
// shorten the cell count that ruby and reveal depend on. The settings block has one pair of
// helpers, shared by the whole-record and the settings-only functions.
class Writer {
 public:
  explicit Writer(uint8_t* out) : m_out(out) {}
  void Int(int32_t value) {
    // Shifted as unsigned, so a negative value keeps its bit pattern: -2 becomes the bytes FE FF
    // FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) m_out[m_at++] = uint8_t(v >> (8 * i));
  }
  void Float(float value) {
    uint32_t bits;
    // The bit pattern is copied, not converted: 1.5 is 0x3FC00000 and is written as 00 00 C0 3F.
    std::memcpy(&bits, &value, 4);
    Int(static_cast<int32_t>(bits));
  }
  void Bytes(const void* data, size_t size) {
    std::memcpy(m_out + m_at, data, size);
    m_at += size;
  }
  void Byte(uint8_t value) { m_out[m_at++] = value; }
  size_t At() const { return m_at; }

 private:
  uint8_t* m_out;
  size_t m_at = 0;
};

// Mirror of Writer. It knows no buffer length, so the caller must supply the whole block.
class Reader {
 public:
  explicit Reader(const uint8_t* in) : m_in(in) {}
  int32_t Int() {
    uint32_t v = 0;
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i) v |= uint32_t(m_in[m_at++]) << (8 * i);
    return static_cast<int32_t>(v);
  }
  float Float() {
    uint32_t bits = static_cast<uint32_t>(Int());
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // A text field, always terminated within its size.
  void Text(char* out, size_t size) {
    std::memcpy(out, m_in + m_at, size);
    // This costs the last byte: a 32-byte field keeps at most 31 bytes of text, a cell's 4-byte
    // field at most 3.
    out[size - 1] = '\0';
    m_at += size;
  }
  uint8_t Byte() { return m_in[m_at++]; }
  size_t At() const { return m_at; }

 private:
  const uint8_t* m_in;
  size_t m_at = 0;
};

void WriteColour(Writer& w, const TextColour& c) {
  w.Byte(c.red);
  w.Byte(c.green);
  w.Byte(c.blue);
}

TextColour ReadColour(Reader& r) {
  TextColour c;
  c.red = r.Byte();
  c.green = r.Byte();
  c.blue = r.Byte();
  return c;
}

// The parts add up to kWindowSettingsSize: 32 bytes of name, 8 for two integers, 6 of colour, 2
// spare and 32 for the eight integers of the loop.
void WriteSettings(Writer& w, const WindowSettings& s) {
  w.Bytes(s.frameFile, sizeof s.frameFile);
  w.Int(s.hidden);
  w.Int(s.fadeStep);
  WriteColour(w, s.colour);
  WriteColour(w, s.defaultColour);
  w.Bytes(s.spare, sizeof s.spare);
  for (int32_t v :
       {s.fontSize, s.fontSize2, s.defaultFontSize, s.defaultFontSize2, s.originX, s.originY, s.vertical, s.align})
    w.Int(v);
}

int32_t Switch(int32_t v) {
  return v != 0 ? 1 : 0;
}

// Window positions and text origins far outside the screen only lose text; held so that sums stay small.
int32_t Coordinate(int32_t v) {
  return std::clamp(v, -4096, 4096);
}

WindowSettings ReadSettings(Reader& r) {
  WindowSettings s;
  r.Text(s.frameFile, sizeof s.frameFile);
  s.hidden = Switch(r.Int());
  s.fadeStep = std::clamp(r.Int(), 0, 255);
  s.colour = ReadColour(r);
  s.defaultColour = ReadColour(r);
  // Spare bytes are carried over unchanged, so reading and writing again gives them back.
  s.spare[0] = r.Byte();
  s.spare[1] = r.Byte();
  s.fontSize = ClampFontSize(r.Int());
  s.fontSize2 = ClampFontSize(r.Int());
  s.defaultFontSize = ClampFontSize(r.Int());
  s.defaultFontSize2 = ClampFontSize(r.Int());
  s.originX = Coordinate(r.Int());
  s.originY = Coordinate(r.Int());
  s.vertical = Switch(r.Int());
  int32_t align = r.Int();
  // An unknown value falls back to left instead of the nearest limit: 7 becomes left, not right.
  s.align = align >= kAlignLeft && align <= kAlignRight ? align : kAlignLeft;
  return s;
}

}  // namespace

int ClampFontSize(int size) {
  return std::clamp(size, kMinFontSize, kMaxFontSize);
}

WindowSettings InitialWindowSettings(TextColour configured) {
  WindowSettings s;
  s.colour = configured;
  // Both colours start equal, so ending a colour change before any default is set returns to the
  // configured one.
  s.defaultColour = configured;
  return s;
}

void WriteWindowSettings(const WindowSettings& settings, uint8_t* out) {
  Writer w(out);
  WriteSettings(w, settings);
}

WindowSettings ReadWindowSettings(const uint8_t* in) {
  Reader r(in);
  return ReadSettings(r);
}

void WriteMessageWindowRecord(const MessageWindowRecord& record, uint8_t* out) {
  Writer w(out);
  // All 400 cells are written whatever the count says; 400 times 36 bytes puts cellCount at offset
  // 14400.
  for (const MessageCell& c : record.cells) {
    w.Bytes(c.ch, sizeof c.ch);
    w.Int(c.kind);
    w.Int(c.size);
    w.Int(c.x);
    w.Int(c.y);
    w.Byte(c.red);
    w.Byte(c.green);
    w.Byte(c.blue);
    w.Byte(c.spare);
    w.Int(c.line);
    w.Int(c.icon);
    w.Int(c.reveal);
  }
  w.Int(record.cellCount);
  w.Float(record.column);
  for (int32_t v : record.lineHeight) w.Int(v);
  for (int32_t v : record.lineEnd) w.Int(v);
  for (const RubyEntry& e : record.ruby) {
    w.Int(e.active);
    w.Int(e.first);
    w.Int(e.last);
    w.Bytes(e.text, sizeof e.text);
    w.Int(e.x);
    w.Int(e.y);
    w.Int(e.spare);
  }
  w.Int(record.rubyCount);
  for (const ChoiceRow& row : record.choices) {
    w.Int(row.active);
    w.Int(row.first);
    w.Int(row.last);
    w.Bytes(row.text, sizeof row.text);
  }
  w.Int(record.vertical);
  w.Bytes(record.speaker, sizeof record.speaker);
  w.Int(record.revealed);
  w.Int(record.windowX);
  w.Int(record.windowY);
  WriteSettings(w, record.settings);
}

void ReadMessageWindowRecord(const uint8_t* in, MessageWindowRecord& record) {
  Reader r(in);
  for (MessageCell& c : record.cells) {
    r.Text(c.ch, sizeof c.ch);
    // Taken raw for now: the count that tells which cells are in use comes after them in the
    // block.
    c.kind = r.Int();
    c.size = r.Int();
    c.x = r.Int();
    c.y = r.Int();
    c.red = r.Byte();
    c.green = r.Byte();
    c.blue = r.Byte();
    c.spare = r.Byte();
    c.line = r.Int();
    c.icon = r.Int();
    c.reveal = r.Int();
  }
  record.cellCount = std::clamp(r.Int(), 0, MessageWindowRecord::kMaxCells);
  // Cells past the count are rewritten before use; the ones in use are held to their ranges.
  for (int i = 0; i < record.cellCount; ++i) {
    MessageCell& c = record.cells[i];
    // An unknown kind becomes the one that takes no space on the page.
    if (c.kind < kCellWide || c.kind > kCellIcon) c.kind = kCellDroppedBreak;
    c.size = ClampFontSize(c.size);
    c.x = Coordinate(c.x);
    c.y = Coordinate(c.y);
    // Held to 0..19, so that it can index lineHeight and lineEnd.
    c.line = std::clamp(c.line, 0, MessageWindowRecord::kMaxLines - 1);
    c.reveal = std::clamp(c.reveal, 0, 10);
  }
  float column = r.Float();
  // Tested first because std::clamp would pass a NaN through; an infinity also becomes 0, not
  // 1000.
  record.column = std::isfinite(column) ? std::clamp(column, 0.0f, 1000.0f) : 0.0f;
  for (int32_t& v : record.lineHeight) v = std::clamp(r.Int(), 0, 4096);
  // 400 is allowed here, one past the last cell, while the cell indices of ruby and choices stop
  // at 399.
  for (int32_t& v : record.lineEnd) v = std::clamp(r.Int(), 0, MessageWindowRecord::kMaxCells);
  for (RubyEntry& e : record.ruby) {
    e.active = Switch(r.Int());
    e.first = std::clamp(r.Int(), 0, MessageWindowRecord::kMaxCells - 1);
    // The lower limit is the first index as already clamped, so a run never goes backwards: first
    // 390 with last 12 gives last 390.
    e.last = std::clamp(r.Int(), e.first, MessageWindowRecord::kMaxCells - 1);
    r.Text(e.text, sizeof e.text);
    e.x = Coordinate(r.Int());
    e.y = Coordinate(r.Int());
    e.spare = r.Int();
  }
  record.rubyCount = std::clamp(r.Int(), 0, MessageWindowRecord::kMaxRuby);
  for (ChoiceRow& row : record.choices) {
    row.active = Switch(r.Int());
    row.first = std::clamp(r.Int(), 0, MessageWindowRecord::kMaxCells - 1);
    row.last = std::clamp(r.Int(), row.first, MessageWindowRecord::kMaxCells - 1);
    r.Text(row.text, sizeof row.text);
  }
  record.vertical = Switch(r.Int());
  r.Text(record.speaker, sizeof record.speaker);
  record.revealed = std::clamp(r.Int(), 0, record.cellCount);
  record.windowX = Coordinate(r.Int());
  record.windowY = Coordinate(r.Int());
  record.settings = ReadSettings(r);
  // A page of more than 20 lines ends at the break that would open the 21st.
  int breaks = 0;
  for (int i = 0; i < record.cellCount; ++i) {
    if (record.cells[i].kind != kCellBreak) continue;
    // With the 20th break at cell 57, cellCount becomes 57 and cells 0..56 stay. Dropped breaks
    // are not counted.
    if (++breaks == MessageWindowRecord::kMaxLines) {
      record.cellCount = i;
      break;
    }
  }
  for (int i = 0; i < record.rubyCount; ++i) {
    RubyEntry& e = record.ruby[i];
    // Ruby whose base text reaches past the cut is switched off in its slot, so rubyCount and the
    // other entries keep their places.
    if (e.last >= record.cellCount) e.active = 0;
  }
  // Held a second time, since the loop over the breaks may have lowered cellCount.
  record.revealed = std::min(record.revealed, record.cellCount);
}

void ClearPage(MessageWindowRecord& record) {
  WindowSettings settings = record.settings;
  int32_t x = record.windowX, y = record.windowY;
  // The page's own vertical flag goes back to 0 too, even when the settings ask for vertical
  // writing.
  record = MessageWindowRecord{};
  record.windowX = x;
  record.windowY = y;
  record.settings = settings;
}

void SetSpeaker(MessageWindowRecord& record, std::string_view name) {
  // The name ends at its first zero byte, if it has one. The cut text is a copy, so clearing the
  // field cannot disturb it.
  std::string cut = CutSjis(name.substr(0, std::min(name.find('\0'), name.size())), sizeof record.speaker - 1);
  // Clears the tail of a longer earlier name and leaves the terminator in place.
  std::memset(record.speaker, 0, sizeof record.speaker);
  std::memcpy(record.speaker, cut.data(), cut.size());
}
