// Fuzz target: the whole save file into its staging structure, and the header the screens read alone.
// The first byte picks how the rest is taken: as the file itself, or as edits (three offset bytes and a
// value each) on a sound file with small counts taken from the next bytes, so that every section
// behind a matching size is reached with short inputs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/save/SaveFile.h"

namespace {

std::string SoundFile(const uint8_t* data, size_t size) {
  auto c = std::make_unique<SaveFileContents>();
  std::strcpy(c->header.script, "main.txt");
  const auto at = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
  c->images.resize(at(0) % 4);
  for (size_t i = 0; i < c->images.size(); ++i) c->images[i].record.stack = int32_t(c->images.size() - 1 - i);
  c->zooms.resize(at(1) % 3);
  c->ints.resize(at(2) % 3);
  c->strings.resize(at(3) % 2);
  return SerializeSaveFile(*c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string bytes;
  if (data[0] % 2 == 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    bytes = SoundFile(data + 1, size - 1);
    for (size_t i = 5; i + 4 <= size; i += 4) {
      const size_t offset = (size_t(data[i]) | size_t(data[i + 1]) << 8 | size_t(data[i + 2]) << 16) % bytes.size();
      bytes[offset] = static_cast<char>(data[i + 3]);
    }
  }
  auto header = std::make_unique<SaveHeader>();
  if (ParseSaveHeader(bytes, *header)) {
    if (header->preview[sizeof header->preview - 1] || header->script[sizeof header->script - 1] ||
        header->sceneTitle[sizeof header->sceneTitle - 1])
      __builtin_trap();  // every text of the header is terminated
  } else if (bytes.size() >= kSaveHeaderBytes) {
    __builtin_trap();
  }
  auto contents = std::make_unique<SaveFileContents>();
  if (ParseSaveFile(bytes, *contents) != SaveParse::kOk) return 0;
  // What was accepted is in range and written back it reads again to the same bytes.
  if (contents->callStack.m_top < 0 || contents->callStack.m_top > 100 || contents->activeWindow < 0 ||
      contents->activeWindow > 2 || contents->images.size() > 1000 || contents->zooms.size() > 32 ||
      contents->channels.size() != 38)
    __builtin_trap();
  const std::string once = SerializeSaveFile(*contents);
  if (once.size() != bytes.size()) __builtin_trap();
  auto again = std::make_unique<SaveFileContents>();
  if (ParseSaveFile(once, *again) != SaveParse::kOk || SerializeSaveFile(*again) != once) __builtin_trap();
  return 0;
}
