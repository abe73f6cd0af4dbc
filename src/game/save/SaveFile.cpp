// The save file's layout: field by field, little-endian, every record's size checked as it is written.
#include "game/save/SaveFile.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "script/effect/EffectFamily.h"

namespace {

// Byte offset of the cell count inside one message window record. ParseSaveFile adds it to the
// start of each window record to look at the count before the field reader gets there.
constexpr size_t kCellCountOffset = 14400;
constexpr int32_t kMaxCells = 400;

// Bytes as stored: a 32-byte variable name has no terminator, and plain records keep every byte.
template <class Stream, class Byte>
void Raw(Stream& s, Byte* bytes, size_t n) {
  s.Raw(bytes, n);
}

// Each Fields template serves both directions: SerializeSaveFile passes a StateWriter with a const
// record, ParseSaveFile a StateReader with a mutable one. The order of the calls is therefore the
// file format itself, and swapping two lines would misread every save already on disk. Here nine
// 4-byte words make the 36 bytes counted in kSaveHeaderBytes.
template <class Stream, StateOf<SaveDate> State>
void Fields(Stream& s, State& d) {
  s.Field(d.second);
  s.Field(d.minute);
  s.Field(d.hour);
  s.Field(d.day);
  s.Field(d.month);
  s.Field(d.year);
  s.Field(d.weekday);
  s.Field(d.yearDay);
  s.Field(d.dst);
}

template <class Stream, StateOf<SaveHeader> State>
void Fields(Stream& s, State& h) {
  Raw(s, h.thumbnail.data(), h.thumbnail.size());
  Fields(s, h.date);
  s.Field(h.preview);
  s.Field(h.script);
  s.Field(h.sceneTitle);
}

// Writing puts out a zero word; reading consumes four bytes and drops them, so whatever a file
// holds there does not survive a load and a new save. Without the call, every later field of the
// entry would shift by four bytes.
template <class Stream>
void Pad(Stream& s) {
  int32_t zero = 0;
  s.Field(zero);
}

// The 1196-byte entry in the file's order, with the layout's unused words.
template <class Stream, StateOf<SaveImageEntry> State>
void Fields(Stream& s, State& e) {
  auto& r = e.record;
  s.Field(r.fileName);
  s.Field(e.secondName);
  s.Field(r.scale);
  Fields(s, r.display);
  s.Field(r.effectsOn);
  s.Field(r.visible);
  s.Field(e.objectWord);
  s.Field(r.drawMode);
  s.Field(r.x);
  s.Field(r.y);
  s.Field(r.stack);
  s.Field(r.rotation.mode);
  Pad(s);
  s.Field(r.rotation.speed);
  s.Field(r.rotation.amplitude);
  Pad(s);
  s.Field(r.rotation.phase);
  s.Field(r.rotation.angle);
  s.Field(r.rotation.pivotX);
  s.Field(r.rotation.pivotY);
  s.Field(r.scroll.on);
  Pad(s);
  s.Field(r.scroll.offsetX);
  s.Field(r.scroll.offsetY);
  s.Field(r.scroll.speedX);
  s.Field(r.scroll.speedY);
  s.Field(r.eyeActive);
  s.Field(r.eyeFile);
  s.Field(r.eyeX);
  s.Field(r.eyeY);
}

// A 32-byte name and eight words give 64 bytes, kSaveChannelRecordBytes; a field added here
// changes the file size and breaks the checks in both directions.
template <class Stream, StateOf<SaveChannelRecord> State>
void Fields(Stream& s, State& c) {
  s.Field(c.file);
  s.Field(c.playing);
  s.Field(c.paused);
  s.Field(c.loop);
  s.Field(c.muted);
  s.Field(c.fadedOut);
  s.Field(c.loopPosition);
  s.Field(c.volume);
  s.Field(c.pan);
}

template <class Stream, StateOf<SaveMovieRecord> State>
void Fields(Stream& s, State& m) {
  s.Field(m.looping);
  s.Field(m.paused);
  s.Field(m.path);
  s.Field(m.picture);
}

// The name goes through Raw because it may fill all 32 bytes without a terminator. Row, name and
// three numbers take 4 + 32 + 12 = 48 bytes, the figure SaveFileSize multiplies by.
template <class Stream, StateOf<IntVariable> State>
void Fields(Stream& s, State& v) {
  s.Field(v.row);
  Raw(s, v.name, sizeof v.name);
  s.Field(v.value);
  s.Field(v.min);
  s.Field(v.max);
}

template <class Stream, StateOf<StringVariable> State>
void Fields(Stream& s, State& v) {
  s.Field(v.row);
  Raw(s, v.name, sizeof v.name);
  Raw(s, v.value, sizeof v.value);
}

// Sections 4 to 15, which are the same for writing and reading.
template <class Stream, StateOf<SaveFileContents> State>
void FixedSections(Stream& s, State& c) {
  Fields(s, c.header);
  s.Field(c.sceneWord);
  s.Field(c.position);
  s.Field(c.word8);
  s.Field(c.word9);
  s.Field(c.callStack.m_top);
  // All positions come first, then all script names, so the two loops cannot be merged without
  // changing the layout. Every entry is stored, not just those below m_top, which keeps this part
  // at a fixed size.
  for (auto& entry : c.callStack.m_entries) s.Field(entry.position);
  for (auto& entry : c.callStack.m_entries) s.Field(entry.script);
  Raw(s, c.choices.text.data(), c.choices.text.size());
  Raw(s, c.choices.mask.data(), c.choices.mask.size());
  Raw(s, c.choices.zap.data(), c.choices.zap.size());
  s.Field(c.activeWindow);
  Fields(s, c.windows);
  // The choice window's record follows the message windows in the file, apart from the other
  // choice sections written above.
  Raw(s, c.choices.window.data(), c.choices.window.size());
}

// The sections after the sound channels up to the variables' counts.
template <class Stream, StateOf<SaveFileContents> State>
void TailSections(Stream& s, State& c) {
  s.Field(c.systemIcons);
  s.Field(c.saveRun);
  Fields(s, c.movie);
  s.Field(c.rightClickUsable);
  s.Field(c.shortcutsUsable);
  s.Field(c.face);
}

// What one record of T takes in the file, measured once by writing a default record.
template <class T>
size_t RecordBytes() {
  StateWriter w;
  T record{};
  Fields(w, record);
  return w.Bytes().size();
}

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not shift
// into a sign bit. FF FF FF FF gives -1, on a host of either byte order.
int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A NaN or infinity can be read from arbitrary file bytes and would spread through any later
// arithmetic on angles and scroll offsets, so one such value rejects the file.
bool Finite(const ImageObjectRecord& r) {
  for (double d : {r.rotation.speed, r.rotation.phase, r.rotation.angle, r.scroll.offsetX, r.scroll.offsetY,
                   r.scroll.speedX, r.scroll.speedY})
    if (!std::isfinite(d)) return false;
  return true;
}

}  // namespace

SaveDate SaveDateOf(const platform::CalendarTime& time) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  SaveDate d;
  d.second = time.second;
  d.minute = time.minute;
  d.hour = time.hour;
  d.day = time.day;
  // The month indexes kDaysBefore below, so it is clamped first: 0 becomes January and 13
  // December.
  d.month = std::clamp(time.month, 1, 12) - 1;
  d.year = time.year - 1900;
  d.weekday = time.weekday;
  const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
  // The leap day counts only from March on. 1 March 2024 gives 59 + 1 - 1 + 1 = 60, and the same
  // day in 2023 gives 59.
  d.yearDay = kDaysBefore[d.month] + time.day - 1 + (leap && d.month > 1 ? 1 : 0);
  d.dst = 0;
  return d;
}

int32_t SaveChoiceSections::ChoiceOpen() const {
  return Int32At(text.data());
}
int32_t SaveChoiceSections::MaskChoiceOpen() const {
  // The last word of the mask section, at byte 2832; it moves if kSaveMaskChoiceBytes changes.
  return Int32At(mask.data() + kSaveMaskChoiceBytes - 4);
}
int32_t SaveChoiceSections::CursorRow() const {
  return Int32At(text.data() + 4);
}

const char* SaveParseMessage(SaveParse result) {
  switch (result) {
    case SaveParse::kOk:
      return "read";
    case SaveParse::kTooShort:
      return "save file too short";
    case SaveParse::kBadSize:
      return "save file size does not match its counts";
    case SaveParse::kBadCount:
      return "save file count out of range";
    case SaveParse::kBadValue:
      return "save file value out of range";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can still
  // warn when a new result lacks its message.
  return "save file damaged";
}

// Counts are written from the vectors without range checks, so the caller must stay within
// kSaveMaxImages and kSaveMaxZooms or ParseSaveFile will refuse the result. With no images, zooms
// or variables the file is 130636 + 38 * 64 = 133068 bytes.
std::string SerializeSaveFile(const SaveFileContents& c) {
  StateWriter w;
  FixedSections(w, c);
  assert(w.Bytes().size() == 130208);
  w.Field(static_cast<int32_t>(c.images.size()));
  for (const SaveImageEntry& e : c.images) {
    [[maybe_unused]] const size_t at = w.Bytes().size();
    Fields(w, e);
    assert(w.Bytes().size() - at == kSaveImageEntryBytes);
  }
  w.Field(static_cast<int32_t>(c.zooms.size()));
  for (const ZoomWindowRecord& z : c.zooms) Fields(w, z);
  // Always the 38 channels, whatever the staging holds.
  w.Field(kSaveChannelCount);
  // Missing channels are filled with default records and surplus ones dropped, because the parser
  // accepts no count but 38.
  for (int32_t i = 0; i < kSaveChannelCount; ++i) {
    const SaveChannelRecord channel = size_t(i) < c.channels.size() ? c.channels[size_t(i)] : SaveChannelRecord{};
    [[maybe_unused]] const size_t at = w.Bytes().size();
    Fields(w, channel);
    assert(w.Bytes().size() - at == kSaveChannelRecordBytes);
  }
  Fields(w, c.effects);
  // Both counts precede both lists, which lets the parser check the whole file size before it
  // allocates either.
  w.Field(static_cast<int32_t>(c.ints.size()));
  w.Field(static_cast<int32_t>(c.strings.size()));
  for (const IntVariable& v : c.ints) Fields(w, v);
  for (const StringVariable& v : c.strings) Fields(w, v);
  TailSections(w, c);
  assert(w.Bytes().size() ==
         SaveFileSize(c.images.size(), c.zooms.size(), kSaveChannelCount, c.ints.size(), c.strings.size()));
  return std::string(w.Bytes().begin(), w.Bytes().end());
}

SaveParse ParseSaveFile(std::string_view bytes, SaveFileContents& out) {
  static const bool sizesHold = RecordBytes<SaveImageEntry>() == kSaveImageEntryBytes &&
                                RecordBytes<ZoomWindowRecord>() == 328 &&
                                RecordBytes<SaveChannelRecord>() == kSaveChannelRecordBytes &&
                                RecordBytes<SaveMovieRecord>() == kSaveMovieBytes && RecordBytes<IntVariable>() == 48 &&
                                RecordBytes<StringVariable>() == 292;
  assert(sizesHold);
  (void)sizesHold;
  // This must come before the raw reads below, which index into the fixed part without any bounds
  // check of their own.
  if (bytes.size() < kSaveFixedBytes) return SaveParse::kTooShort;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  StateReader in(data, bytes.size());
  // The staging structure holds well over 100 KB, so it lives on the heap rather than the stack.
  // Any early return discards it and leaves `out` as it was.
  auto c = std::make_unique<SaveFileContents>();
  // The cell counts are read raw: the record reader would only bring them into range.
  for (int w = 0; w < 3; ++w) {
    // 45040 is where the windows start: 37396 header bytes, 16 for four words, 4 for the stack
    // top, 3600 for the stack entries, 4020 for the text, mask and zap sections and 4 for
    // activeWindow. A change to any of these must be carried over here.
    const int32_t cells = Int32At(data + 45040 + size_t(w) * kMessageWindowRecordSize + kCellCountOffset);
    if (cells < 0 || cells > kMaxCells) return SaveParse::kBadValue;
  }
  FixedSections(in, *c);
  // A depth equal to kDepth is accepted: it means a full stack.
  if (c->callStack.m_top < 0 || c->callStack.m_top > CallStack::kDepth) return SaveParse::kBadValue;
  if (c->activeWindow < 0 || c->activeWindow > 2) return SaveParse::kBadValue;
  if (c->position < 0) return SaveParse::kBadValue;
  if (c->choices.CursorRow() < -1 || c->choices.CursorRow() > 4) return SaveParse::kBadValue;
  if (!c->header.script[0]) return SaveParse::kBadValue;

  int32_t images = 0;
  in.Field(images);
  // The range check comes before the cast to size_t, where a negative count would turn into a huge
  // one, and before the resize, so a damaged count cannot cause a large allocation.
  if (images < 0 || images > kSaveMaxImages) return SaveParse::kBadCount;
  if (in.Remaining() < size_t(images) * kSaveImageEntryBytes) return SaveParse::kTooShort;
  c->images.resize(size_t(images));
  std::vector<bool> stackSeen(size_t(images), false);
  for (SaveImageEntry& e : c->images) {
    Fields(in, e);
    const int32_t stack = e.record.stack;
    // The stacking positions are a permutation of 0..n-1: the draw order is built from them.
    if (stack < 0 || stack >= images || stackSeen[size_t(stack)]) return SaveParse::kBadValue;
    stackSeen[size_t(stack)] = true;
    if (!Finite(e.record)) return SaveParse::kBadValue;
  }

  int32_t zooms = 0;
  in.Field(zooms);
  if (zooms < 0 || zooms > kSaveMaxZooms) return SaveParse::kBadCount;
  if (in.Remaining() < size_t(zooms) * 328) return SaveParse::kTooShort;
  c->zooms.resize(size_t(zooms));
  for (ZoomWindowRecord& z : c->zooms) Fields(in, z);

  int32_t channels = 0;
  in.Field(channels);
  if (channels != kSaveChannelCount) return SaveParse::kBadCount;
  if (in.Remaining() < size_t(channels) * kSaveChannelRecordBytes) return SaveParse::kTooShort;
  c->channels.assign(size_t(channels), SaveChannelRecord{});
  for (SaveChannelRecord& ch : c->channels) Fields(in, ch);
  Fields(in, c->effects);

  int32_t ints = 0, strings = 0;
  in.Field(ints);
  in.Field(strings);
  // Both counts must really have been read before the size formula relies on them.
  if (!in.Ok()) return SaveParse::kTooShort;
  if (ints < 0 || strings < 0) return SaveParse::kBadCount;
  // The formula runs in 64 bits because these two counts have no upper limit yet: 2147483647
  // strings times 292 bytes would overflow 32 bits.
  if (bytes.size() !=
      SaveFileSize(uint64_t(images), uint64_t(zooms), uint64_t(channels), uint64_t(ints), uint64_t(strings)))
    return SaveParse::kBadSize;
  // The size matched, so the counts are bounded by the file's bytes.
  c->ints.resize(size_t(ints));
  c->strings.resize(size_t(strings));
  for (IntVariable& v : c->ints) Fields(in, v);
  for (StringVariable& v : c->strings) {
    Fields(in, v);
    // The value is used as a C string, so its last byte is forced to zero; the name keeps all 32
    // bytes.
    v.value[sizeof v.value - 1] = 0;
  }
  TailSections(in, *c);
  if (!in.Ok() || in.Remaining() != 0) return SaveParse::kBadSize;
  out = std::move(*c);
  return SaveParse::kOk;
}

// Accepts the whole file or just its beginning, since the reader is limited to the first
// kSaveHeaderBytes. The values are not judged here: an empty script name, which ParseSaveFile
// rejects, still succeeds.
bool ParseSaveHeader(std::string_view bytes, SaveHeader& out) {
  if (bytes.size() < kSaveHeaderBytes) return false;
  StateReader in(reinterpret_cast<const uint8_t*>(bytes.data()), kSaveHeaderBytes);
  auto header = std::make_unique<SaveHeader>();
  Fields(in, *header);
  if (!in.Ok()) return false;
  out = *header;
  return true;
}

void MakeSavePreview(const MessageWindowRecord& record, char (&preview)[kSavePreviewBytes]) {
  // Zeroing the whole buffer also supplies the terminator, as the loop copies at most 399 bytes.
  std::memset(preview, 0, sizeof preview);
  size_t used = 0;
  const int32_t cells = std::clamp(record.cellCount, 0, kMaxCells);
  for (int32_t i = 0; i < cells; ++i) {
    const MessageCell& cell = record.cells[i];
    if (cell.kind == kCellDroppedBreak || cell.kind == kCellIcon) continue;
    const char* text = cell.kind == kCellBreak ? "\r\n" : cell.ch;
    // A cell's text may fill its array without a terminator, hence strnlen with the array size.
    const size_t n = cell.kind == kCellBreak ? 2 : strnlen(cell.ch, sizeof cell.ch);
    // A character that does not fit whole is left out, and so is everything after it.
    if (used + n > kSavePreviewBytes - 1) break;
    std::memcpy(preview + used, text, n);
    used += n;
  }
}

void MakeSaveThumbnail(const uint8_t* xrgb, int width, int height, std::array<uint8_t, kSaveThumbnailBytes>& out) {
  out.fill(0);
  // With no usable picture the thumbnail stays all zero, which is black.
  if (!xrgb || width <= 0 || height <= 0) return;
  for (int ty = 0; ty < kSaveThumbnailHeight; ++ty) {
    const int y0 = ty * height / kSaveThumbnailHeight;
    // Multiplying before dividing spreads the remainder over the blocks: 800 pixels across 128
    // columns give blocks 6 or 7 wide. The max keeps a block at least one pixel when the source is
    // smaller than the thumbnail, so source pixels are then repeated.
    const int y1 = std::max(y0 + 1, (ty + 1) * height / kSaveThumbnailHeight);
    for (int tx = 0; tx < kSaveThumbnailWidth; ++tx) {
      const int x0 = tx * width / kSaveThumbnailWidth;
      const int x1 = std::max(x0 + 1, (tx + 1) * width / kSaveThumbnailWidth);
      uint32_t sum[3] = {0, 0, 0};
      for (int y = y0; y < y1 && y < height; ++y)
        for (int x = x0; x < x1 && x < width; ++x) {
          const uint8_t* p = xrgb + (size_t(y) * size_t(width) + size_t(x)) * 4;  // B G R X in memory
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      // Counts the pixels really summed, using the same limits as the loops; the mean is rounded
      // down.
      const uint32_t count = uint32_t(std::min(y1, height) - y0) * uint32_t(std::min(x1, width) - x0);
      uint8_t* q = out.data() + (size_t(ty) * kSaveThumbnailWidth + size_t(tx)) * 3;
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(count ? sum[k] / count : 0);
    }
  }
}

std::string MovieBaseName(std::string_view path) {
  // Both slashes and the drive colon end a directory part: "movie/op.mpg" and "C:op.mpg" both give
  // "op.mpg". A path ending in a separator leaves nothing and returns empty.
  const size_t cut = path.find_last_of("/\\:");
  std::string base(cut == std::string_view::npos ? path : path.substr(cut + 1));
  if (base.empty() || base == "." || base == "..") return {};
  return base;
}
