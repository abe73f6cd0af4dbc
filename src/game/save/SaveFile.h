// The save file "save/save%d.sav": the header the save and load screens read alone, then the body, one
// snapshot of the running story. Serialized whole into memory and parsed whole from the file's bytes
// into a staging structure, checked before any of it reaches the game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/particles/ParticleEffectSettings.h"
#include "platform/CalendarTime.h"
#include "script/CallStack.h"
#include "script/StateStream.h"
#include "script/VariableStore.h"
#include "script/image/ImageObjectRecord.h"
#include "script/message/WindowFamily.h"
#include "script/zoom/ZoomWindow.h"

inline constexpr int kSaveThumbnailWidth = 128;
inline constexpr int kSaveThumbnailHeight = 96;
inline constexpr size_t kSaveThumbnailBytes = 128 * 96 * 3;
inline constexpr size_t kSavePreviewBytes = 400;
// Thumbnail, date, preview, script name and scene title: what the screens read without the body.
inline constexpr size_t kSaveHeaderBytes = kSaveThumbnailBytes + 36 + kSavePreviewBytes + 32 + 64;
inline constexpr size_t kSaveImageEntryBytes = 1196;
inline constexpr size_t kSaveChannelRecordBytes = 64;
inline constexpr int32_t kSaveChannelCount = 38;
inline constexpr size_t kSaveFixedBytes = 130636;
inline constexpr int32_t kSaveMaxImages = 1000;
inline constexpr int32_t kSaveMaxZooms = 32;
// The sections written for families that keep their own layout (choices, sound, movie), as plain bytes.
inline constexpr size_t kSaveTextChoiceBytes = 868;
inline constexpr size_t kSaveMaskChoiceBytes = 2836;
inline constexpr size_t kSaveZapBytes = 316;
inline constexpr size_t kSaveMovieBytes = 72;

// The exact size of a save file with these counts.
constexpr uint64_t SaveFileSize(uint64_t images, uint64_t zooms, uint64_t channels, uint64_t ints, uint64_t strings) {
  return kSaveFixedBytes + kSaveImageEntryBytes * images + 328 * zooms + kSaveChannelRecordBytes * channels +
         48 * ints + 292 * strings;
}

// The nine calendar fields of the date section.
struct SaveDate {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;
  int32_t month = 0;  // 0..11
  int32_t year = 0;   // years since 1900
  int32_t weekday = 0;
  int32_t yearDay = 0;  // 0..365
  int32_t dst = 0;
};
SaveDate SaveDateOf(const platform::CalendarTime& time);

struct SaveHeader {
  std::array<uint8_t, kSaveThumbnailBytes> thumbnail{};  // rows top to bottom, blue green red
  SaveDate date;
  char preview[kSavePreviewBytes] = {};
  char script[32] = {};
  char sceneTitle[64] = {};
};

// One image object as its 1196-byte entry.
struct SaveImageEntry {
  ImageObjectRecord record;
  char secondName[260] = {};  // kept as read; no picture is loaded from it
  int32_t objectWord = 0;
};

// The script-level record of one sound channel (64 bytes).
struct SaveChannelRecord {
  char file[32] = {};
  int32_t playing = 0;
  int32_t paused = 0;
  int32_t loop = 0;
  int32_t muted = 0;
  int32_t fadedOut = 0;
  int32_t loopPosition = 0;
  int32_t volume = 0;
  int32_t pan = 0;
};

// The movie record (72 bytes).
struct SaveMovieRecord {
  int32_t looping = 0;
  int32_t paused = 0;
  char path[32] = {};
  char picture[32] = {};
};

// The choice sections and the choice window's text record, kept as the choice family lays them out.
struct SaveChoiceSections {
  std::array<uint8_t, kSaveTextChoiceBytes> text{};
  std::array<uint8_t, kSaveMaskChoiceBytes> mask{};
  std::array<uint8_t, kSaveZapBytes> zap{};
  std::array<uint8_t, kMessageWindowRecordSize> window{};

  // The open flags the load reads (the click wait depends on them): the text choice's first word, the
  // mask choice's last word.
  int32_t ChoiceOpen() const;
  int32_t MaskChoiceOpen() const;
  int32_t CursorRow() const;
};

// A whole save file, staged.
struct SaveFileContents {
  SaveHeader header;
  int32_t sceneWord = 0;  // the interpreter words of sections 6, 8 and 9, kept as they are
  int32_t position = 0;
  int32_t word8 = 0;
  int32_t word9 = 0;
  CallStack callStack;
  SaveChoiceSections choices;
  int32_t activeWindow = 0;
  MessageWindowsState windows;
  std::vector<SaveImageEntry> images;
  std::vector<ZoomWindowRecord> zooms;
  std::vector<SaveChannelRecord> channels = std::vector<SaveChannelRecord>(kSaveChannelCount);
  ParticleEffectSettings effects;
  std::vector<IntVariable> ints;
  std::vector<StringVariable> strings;
  int32_t systemIcons = 0;
  int32_t saveRun = 0;
  SaveMovieRecord movie;
  int32_t rightClickUsable = 1;
  int32_t shortcutsUsable = 1;
  char face[260] = {};
};

enum class SaveParse {
  kOk,
  kTooShort,  // shorter than the fixed part or than its counts say
  kBadSize,   // the size is not the formula's for the counts it holds
  kBadCount,  // a count out of its range
  kBadValue,  // an index, a depth or a number out of range
};
const char* SaveParseMessage(SaveParse result);

// The file's bytes.
std::string SerializeSaveFile(const SaveFileContents& contents);
// The whole file into `out` (untouched unless kOk); every count, index and double checked.
[[nodiscard]] SaveParse ParseSaveFile(std::string_view bytes, SaveFileContents& out);
// The header alone, from the file's first kSaveHeaderBytes bytes; false when fewer are given.
[[nodiscard]] bool ParseSaveHeader(std::string_view bytes, SaveHeader& out);

// The preview text of a window's cells: CR LF for a line break, nothing for cells that are not text,
// stopping before a character that would not leave room for the terminator.
void MakeSavePreview(const MessageWindowRecord& record, char (&preview)[kSavePreviewBytes]);
// A 128 x 96 thumbnail from an XRGB picture (each thumbnail pixel the mean of its source block).
void MakeSaveThumbnail(const uint8_t* xrgb, int width, int height, std::array<uint8_t, kSaveThumbnailBytes>& out);
// A movie path from a file reduced to its base name; empty when nothing usable is left ("..", ".").
std::string MovieBaseName(std::string_view path);
