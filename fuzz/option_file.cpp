// Fuzz target: the option file reader, both layouts. The first byte picks how the rest is taken: as the
// file itself, or with its counts and length fitted to the current or the earlier layout, so that the
// records and the settings behind a matching size are reached as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/MovieIni.h"
#include "game/save/GameSettings.h"
#include "game/save/OptionFile.h"
#include "script/VariableStore.h"

namespace {

void PutInt32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 3;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool fitted = mode != 0 && bytes.size() >= 8;
  if (fitted) {
    // Small counts from the header's low bytes, the body cut or padded to the layout's size.
    const uint32_t ints = static_cast<uint8_t>(bytes[0]) % 8, strings = static_cast<uint8_t>(bytes[4]) % 4;
    PutInt32(bytes, 0, ints);
    PutInt32(bytes, 4, strings);
    bytes.resize(mode == 1 ? OptionFileSize(ints, strings) : OldOptionFileSize(ints, strings), '\0');
  }
  VariableStore vars;
  vars.LoadDefinitionsFromMemory(
      "type,name,value,min,max\r\nINT,g_a,0,-5,5\r\nINT,local,0,0,9\r\nINT,g_anime_skip,0,0,1\r\n"
      "STR,g_s,x\r\nSTR,t,y\r\n");
  OptionFileContents contents;
  OptionFileLayout layout = ParseOptionFile(bytes, contents);
  if (fitted && layout == OptionFileLayout::kDamaged) __builtin_trap();  // a fitted file is never damaged
  if (layout == OptionFileLayout::kDamaged) return 0;
  GameSettings settings;
  CEventCgList cgs;
  CMovieIni movieIni;
  COptionFile file(vars, settings, cgs, movieIni);
  file.Apply(contents);
  // What was applied is in range, and written back it is a sound file again.
  if (!BringSettingsIntoRange(settings.EditRecord()).empty()) __builtin_trap();
  for (const IntVariable& v : vars.Ints())
    if (v.value < v.min || v.value > v.max) __builtin_trap();
  OptionFileContents again;
  if (ParseOptionFile(SerializeOptionFile(vars, settings.Record(), cgs.SeenBytes()), again) !=
      OptionFileLayout::kCurrent)
    __builtin_trap();
  return 0;
}
