// The read-flag table: BuildTable over a compressed archive of 200 scripts against LZSS decoding plus a
// memchr scan of the same bytes, and SetPosition on a 1 MB script against tokenizing up to the position.
// Save files: a full save serialized and written (without fsync, and through the crash-safe writer with
// it), and read back and parsed, against copying the same bytes in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/save/ReadFlagTable.h"
#include "game/save/SaveFile.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"
#include "script/ScriptSource.h"

namespace {

constexpr int kScripts = 200;

// A script as authors write them: labels, comments, speaker lines, a few commands and a choice now and then.
std::string Script(int pages, int seed) {
  const std::string line = sjis(u8"【主人公】\r\n「今日はいい天気だね。散歩にでも行こうか」\r\n");
  std::string out = "// scene " + std::to_string(seed) + "\r\n";
  for (int page = 0; page < pages; ++page) {
    if (page % 50 == 0) out += "[page" + std::to_string(page) + "]\r\n";
    out += "<Mov a, " + std::to_string(page) + ">\r\n" + line;
    out += page % 40 == 39 ? "<SltAdd yes, a1><SltAdd no, a2><SltRun>\r\n" : "<KW>\r\n<WinClear>\r\n";
  }
  return out;
}

// msg.arc of 200 scripts of 200 pages each (about 5 MB of text), compressed as the game ships it; the
// archive's cache is off, so every read decodes.
struct ScriptArchive {
  ScriptArchive() {
    std::vector<ArchiveSource> entries;
    for (int i = 0; i < kScripts; ++i) {
      std::string text = Script(200, i);
      bytes += text.size();
      entries.push_back({"scene" + std::to_string(i) + ".txt", std::vector<uint8_t>(text.begin(), text.end())});
    }
    std::string file;
    BuildArchive(entries, 1, keys::kDefaultArchiveKey, file);
    path = std::filesystem::temp_directory_path() / ("nvx-bench-msg-" + std::to_string(::getpid()) + ".arc");
    static_cast<void>(platform::WriteFileAtomic(path, file));
    archive.SetKey(keys::kDefaultArchiveKey);
    static_cast<void>(archive.Open(path));
    archive.GetCache().SetLimit(0);
  }
  ~ScriptArchive() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::filesystem::path path;
  CArchive archive;
  size_t bytes = 0;
};

ScriptArchive& Archive() {
  static ScriptArchive archive;
  return archive;
}

void BM_ReadFlagBuildTable(benchmark::State& state) {
  ScriptArchive& a = Archive();
  ReadFlagTable table;
  for (auto _ : state) {
    table.BuildTable(a.archive);
    benchmark::DoNotOptimize(table.Entries().size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.bytes));
}
BENCHMARK(BM_ReadFlagBuildTable)->Unit(benchmark::kMillisecond);

// The reference: every script decoded and scanned for '<' with memchr, the least a count of tags can cost.
void BM_ReadFlagReferenceLzssMemchr(benchmark::State& state) {
  ScriptArchive& a = Archive();
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    size_t tags = 0;
    for (const ArchiveRecord& record : a.archive.Entries()) {
      buffer.resize(record.size);
      a.archive.ReadRecord(record, buffer.data(), buffer.size());
      const char* begin = reinterpret_cast<const char*>(buffer.data());
      const char* end = begin + buffer.size();
      for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr; ++p)
        ++tags;
    }
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.bytes));
}
BENCHMARK(BM_ReadFlagReferenceLzssMemchr)->Unit(benchmark::kMillisecond);

// For comparison: the same count through the tokenizer, token by token.
void BM_ReadFlagReferenceLzssTokenizer(benchmark::State& state) {
  ScriptArchive& a = Archive();
  std::vector<uint8_t> buffer;
  std::vector<int32_t> pages, choices;
  for (auto _ : state) {
    for (const ArchiveRecord& record : a.archive.Entries()) {
      buffer.resize(record.size);
      a.archive.ReadRecord(record, buffer.data(), buffer.size());
      ReadFlagTable::IndexScriptByTokens(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()),
                                         pages, choices);
    }
    benchmark::DoNotOptimize(pages.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.bytes));
}
BENCHMARK(BM_ReadFlagReferenceLzssTokenizer)->Unit(benchmark::kMillisecond);

// A 1 MB script and 1024 jump targets in it.
struct BigScript {
  BigScript() : text(Script(11200, 0)) {
    table.AddScript("big.txt", text);
    std::mt19937 rng(1);
    for (int i = 0; i < 1024; ++i) positions.push_back(int32_t(rng() % text.size()));
  }
  std::string text;
  ReadFlagTable table;
  std::vector<int32_t> positions;
};

BigScript& Big() {
  static BigScript big;
  return big;
}

void BM_ReadFlagSetPosition1MB(benchmark::State& state) {
  BigScript& big = Big();
  size_t i = 0;
  for (auto _ : state) {
    big.table.SetPosition("big.txt", big.positions[i++ & 1023]);
    benchmark::DoNotOptimize(big.table.PageCounter());
  }
  state.counters["script bytes"] = double(big.text.size());
}
BENCHMARK(BM_ReadFlagSetPosition1MB);

// The reference: tokenizing from the start up to the position, as a count without an index must.
void BM_ReadFlagReferenceTokenizeToPosition1MB(benchmark::State& state) {
  BigScript& big = Big();
  ScriptToken token;
  size_t i = 0;
  for (auto _ : state) {
    const int32_t target = big.positions[i++ & 1023];
    int32_t pages = 0;
    for (int32_t position = 0; position < target;) {
      ScriptSource::NextToken(big.text, position, false, token);
      if (token.Empty()) break;
      if (token.isTag && token.View() == "<KW>") ++pages;
      position = token.next;
    }
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_ReadFlagReferenceTokenizeToPosition1MB)->Unit(benchmark::kMicrosecond);

// A save as a game of the sample's size makes it: ten image objects, five zoom windows, three full pages
// of text, 200 numeric and 40 string variables.
struct FullSave {
  FullSave() : contents(std::make_unique<SaveFileContents>()) {
    SaveFileContents& c = *contents;
    std::strcpy(c.header.script, "main.txt");
    for (uint8_t& b : c.header.thumbnail) b = uint8_t(&b - c.header.thumbnail.data());
    c.images.resize(10);
    for (size_t i = 0; i < c.images.size(); ++i) {
      c.images[i].record.stack = int32_t(i);
      std::snprintf(c.images[i].record.fileName, sizeof c.images[i].record.fileName, "chr_%zu.png", i);
    }
    c.zooms.resize(5);
    for (MessageWindowRecord& w : c.windows.windows) {
      w.cellCount = 400;
      for (MessageCell& cell : w.cells) std::memcpy(cell.ch, "\x82\xA0", 3);
    }
    c.ints.resize(200);
    c.strings.resize(40);
    for (size_t i = 0; i < c.ints.size(); ++i) std::snprintf(c.ints[i].name, sizeof c.ints[i].name, "v%zu", i);
    bytes = SerializeSaveFile(c);
    folder = std::filesystem::temp_directory_path() / ("nvx-bench-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  ~FullSave() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::unique_ptr<SaveFileContents> contents;
  std::string bytes;
  std::filesystem::path folder;
};

FullSave& Save() {
  static FullSave save;
  return save;
}

// The reference: the file's bytes copied in memory.
void BM_SaveReferenceMemcpy(benchmark::State& state) {
  FullSave& s = Save();
  std::string copy(s.bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), s.bytes.data(), s.bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_SaveReferenceMemcpy)->Unit(benchmark::kMicrosecond);

void BM_SaveSerialize(benchmark::State& state) {
  FullSave& s = Save();
  for (auto _ : state) benchmark::DoNotOptimize(SerializeSaveFile(*s.contents).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_SaveSerialize)->Unit(benchmark::kMicrosecond);

// Serialized and written with a plain write: the cost without fsync.
void BM_SaveWriteNoFsync(benchmark::State& state) {
  FullSave& s = Save();
  const std::filesystem::path path = s.folder / "plain.sav";
  for (auto _ : state) {
    const std::string bytes = SerializeSaveFile(*s.contents);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_SaveWriteNoFsync)->Unit(benchmark::kMicrosecond);

// Serialized and written as WriteSaveFile writes it: the crash-safe writer, fsync of the file and folder.
void BM_SaveWriteAtomicFsync(benchmark::State& state) {
  FullSave& s = Save();
  const std::filesystem::path path = s.folder / "save1.sav";
  for (auto _ : state) {
    const std::string bytes = SerializeSaveFile(*s.contents);
    benchmark::DoNotOptimize(platform::WriteFileAtomic(path, bytes));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_SaveWriteAtomicFsync)->Unit(benchmark::kMillisecond);

// Read whole and parsed into the staging structure, every count and value checked.
void BM_SaveLoadAndParse(benchmark::State& state) {
  FullSave& s = Save();
  const std::filesystem::path path = s.folder / "load.sav";
  static_cast<void>(platform::WriteFileAtomic(path, s.bytes));
  auto staged = std::make_unique<SaveFileContents>();
  for (auto _ : state) {
    std::string bytes;
    static_cast<void>(platform::ReadWholeFile(path, bytes));
    benchmark::DoNotOptimize(ParseSaveFile(bytes, *staged));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_SaveLoadAndParse)->Unit(benchmark::kMicrosecond);

}  // namespace
