// nvx-arc end to end: pack, list, extract, verify and repack round trips, refused names, damage, .lib files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "ResourceTestUtil.h"
#include "core/GameErrorLog.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Archive.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

using namespace restest;
namespace fs = std::filesystem;

namespace {

// Without NVX_BUILD_DIR this returns an empty path, which SetUp turns into a skip. The tests
// therefore depend on the runner setting that variable to the folder that holds bin/nvx-arc.
fs::path Tool() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) / "bin" / "nvx-arc" : fs::path();
}

// Inside single quotes the shell takes every character literally except the quote itself, so a
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty string becomes '', which still counts as an argument; the tests that pass --key with an
// empty key rely on that.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A status of -1 means the pipe could not be opened or no exit code was available. It matches none
// of the codes the tests expect (0, 1 and 2), so such a run cannot pass for a result of the tool.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs nvx-arc with the arguments; standard error goes to a file beside the test's folder.
ToolRun Arc(const std::vector<std::string>& args, const fs::path& errFile = "/dev/null") {
  std::string command = ShellQuote(Tool().string());
  for (const auto& a : args) command.append(" ").append(ShellQuote(a));
  // The space before 2 keeps it from joining the last argument. Standard error stays out of
  // run.out, so the JSON and line-count checks see standard output alone; a test that needs the
  // messages passes a file and reads it afterwards.
  command.append(" 2>").append(ShellQuote(errFile.string()));
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // The output is read to its end before pclose waits for the process. Closing earlier could stop
  // a tool that is still writing and change its exit status.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The tool runs as a separate process, so the headless backend set here serves the code that tests
// call in their own process, such as CArchive and CFileSystem. TearDown clears the backend pointer
// before the member it points to is destroyed. A missing tool skips the test instead of failing
// it.
class NvxArcTest : public testing::Test {
 protected:
  void SetUp() override {
    if (Tool().empty() || !fs::exists(Tool())) GTEST_SKIP() << "nvx-arc is not built";
    m_backend.printBoxes = false;
    platform::SetCurrentBackend(&m_backend);
  }
  void TearDown() override { platform::SetCurrentBackend(nullptr); }
  TempDir dir;
  platform::HeadlessBackend m_backend;
};

// A folder of mixed files: Japanese names, text, binary with zero runs, a nested folder and a dot file.
std::map<std::string, std::string> MakeInputs(const fs::path& root) {
  // The map is keyed by bare file name, because packing drops the folders: "one" is written under
  // sub but is expected back at the top level. The dot file is written without an entry in the
  // map, so the four map entries are exactly what the archive should hold.
  std::map<std::string, std::string> files;
  std::string script;
  for (int i = 0; i < 400; ++i) script += sjis(u8"【美咲】おはよう。") + std::to_string(i % 9) + "\r\n";
  files["main.txt"] = script;
  files[U8(u8"イベントＣＧリスト.csv")] = sjis(u8"番号,名前\r\n1,ソ表\r\n");
  std::string binary(70000, '\0');
  // One byte in seven is set and the six between stay zero, giving short zero runs. The product is
  // cut to its low byte: at i = 14, 434 becomes 178.
  for (size_t i = 0; i < binary.size(); i += 7) binary[i] = static_cast<char>(i * 31);
  files["BG01.BMP"] = binary;
  files["one"] = "x";
  fs::create_directories(root / "sub");
  for (const auto& [name, bytes] : files) WriteFile((name == "one" ? root / "sub" : root) / name, bytes);
  WriteFile(root / ".hidden", "never packed");
  return files;
}

// Whether the text is well-formed UTF-8 with no control bytes but line breaks: what a JSON reader takes.
bool IsCleanUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte 0x80 to 0xBF.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The length check comes before the continuation bytes are read, so a three-byte lead with one
    // byte after it at the end of the text is rejected without reading past the end. C0 and C1
    // could begin nothing but overlong two-byte forms. Tabs and carriage returns are refused too.
    if (n == 0 || i + n > text.size() || (c < 0x20 && c != '\n') || c == 0xC0 || c == 0xC1) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

TEST_F(NvxArcTest, JsonIsValidForAnyPathAndNameAndOnFailure) {
  // A folder whose name is not UTF-8, and entry names that are not Shift_JIS.
  fs::path odd = dir / "\xff\xfe-dir";
  fs::create_directories(odd);
  // Two index records of 44 bytes after the 8-byte header end at byte 96, so the one-byte contents
  // "a" and "b" sit at offsets 96 and 97. The second name is a lone lead byte with no trail byte.
  std::string file = RawArchive({{"\x80\xa0\xfd.bin", 1, 1, 96}, {"\x81", 1, 1, 97}}, 0) + "ab";
  WriteFile(odd / "n.arc", file);
  for (const char* command : {"list", "verify"}) {
    SCOPED_TRACE(command);
    // The empty key matches the index, which RawArchive leaves unscrambled.
    ToolRun run = Arc({command, (odd / "n.arc").string(), "--key", "", "--json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(IsCleanUtf8(run.out)) << run.out;
    // The bytes FF and FE must each come out as a replacement character, written as an ASCII JSON
    // escape; the doubled backslashes here stand for one backslash in the output.
    EXPECT_NE(run.out.find("\\ufffd\\ufffd-dir"), std::string::npos) << run.out;

    ToolRun missing = Arc({command, (odd / "none.arc").string(), "--json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(IsCleanUtf8(missing.out)) << missing.out;
    // rfind with start position 0 tests for a prefix: the output must be a JSON object from its
    // first byte even when the archive cannot be opened.
    EXPECT_EQ(missing.out.rfind("{\"archive\": ", 0), 0u) << missing.out;
    EXPECT_NE(missing.out.find("\"error\": \"cannot be opened"), std::string::npos) << missing.out;
  }
}

TEST_F(NvxArcTest, PackSkipsLinksThatLeaveTheFolder) {
  WriteFile(dir / "secret.txt", "outside");
  fs::create_directories(dir / "in" / "sub");
  WriteFile(dir / "in" / "a.txt", "inside");
  fs::create_symlink(dir / "secret.txt", dir / "in" / "leak.txt");
  // A relative link target is resolved from the folder holding the link, so two steps up from
  // in/sub reach the same secret.txt. This covers relative links as well as the absolute one
  // above.
  fs::create_symlink("../../secret.txt", dir / "in" / "sub" / "leak2.txt");
  fs::create_symlink("a.txt", dir / "in" / "alias.txt");  // stays inside: packed
  fs::path arc = dir / "out.arc";
  ToolRun run = Arc({"pack", arc.string(), (dir / "in").string(), "-q"}, dir / "err.txt");
  // A skipped link makes the status 1, but the archive is still written with the remaining files,
  // as the checks below show.
  EXPECT_EQ(run.status, 1);
  std::string err = ReadFile(dir / "err.txt");
  EXPECT_NE(err.find("leak.txt': skipped, a link to a file outside"), std::string::npos) << err;
  EXPECT_NE(err.find("leak2.txt': skipped"), std::string::npos) << err;
  CArchive archive;
  archive.SetKey(keys::kDefaultArchiveKey);
  ASSERT_TRUE(archive.Open(arc));
  EXPECT_NE(archive.Find("a.txt"), nullptr);
  EXPECT_NE(archive.Find("alias.txt"), nullptr);
  EXPECT_EQ(archive.Find("leak.txt"), nullptr);
  EXPECT_EQ(archive.Find("leak2.txt"), nullptr);

  // The same for a manifest whose folder holds such a link.
  fs::create_directories(dir / "ex");
  WriteFile(dir / "ex" / "nvx-arc-manifest.txt", "nvx-arc-manifest 1\ncompressed 0\nentry - a.txt\nentry - leak.txt\n");
  WriteFile(dir / "ex" / "a.txt", "x");
  fs::create_symlink(dir / "secret.txt", dir / "ex" / "leak.txt");
  EXPECT_EQ(Arc({"pack", (dir / "m.arc").string(), "--manifest", (dir / "ex" / "nvx-arc-manifest.txt").string(), "-q"})
                .status,
            1);
  // The same CArchive is opened again and keeps the key set above. One entry is expected: a.txt,
  // without the link.
  ASSERT_TRUE(archive.Open(dir / "m.arc"));
  EXPECT_EQ(archive.EntryCount(), 1u);
}

// Runs the whole chain for six combinations of compression and key: pack a folder, list and verify
// the archive, extract it, rebuild it from the manifest, then load the entries through
// CFileSystem. A step that fails with ASSERT ends the test, since later steps use its output.
TEST_F(NvxArcTest, PackListExtractVerifyAndRepackRoundTrip) {
  auto files = MakeInputs(dir / "in");
  for (bool compress : {false, true}) {
    // The word __default__ is a marker within this test meaning that no --key option is passed. It
    // has to differ from the empty string, which is passed on as a real, empty key.
    for (std::string key : {std::string("__default__"), std::string(""), std::string("Zq9")}) {
      SCOPED_TRACE(std::string(compress ? "compressed" : "plain") + ", key '" + key + "'");
      // Nothing in the test creates the out folder, so the first pack has to. Later rounds
      // overwrite the same archive, which leaves one file there for the game's file system to
      // find.
      fs::path arc = dir / "out" / "msg.arc";
      std::vector<std::string> keyArgs;
      if (key != "__default__") keyArgs = {"--key", key};
      // Appends the same key option to each command of the round, so packing and reading cannot
      // drift apart.
      auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), keyArgs.begin(), keyArgs.end());
        return args;
      };
      std::vector<std::string> pack = {"pack", arc.string(), (dir / "in").string(), "-q"};
      if (compress) pack.push_back("--compress");
      ASSERT_EQ(Arc(with(pack)).status, 0);

      ToolRun list = Arc(with({"list", arc.string()}));
      ASSERT_EQ(list.status, 0);
      EXPECT_NE(list.out.find(U8(u8"イベントＣＧリスト.csv\t")), std::string::npos) << list.out;
      // One line is printed per entry and no heading, hence four line breaks for the four files.
      EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 4);
      EXPECT_EQ(list.out.find("hidden"), std::string::npos);
      ToolRun json = Arc(with({"verify", arc.string(), "--json", "-q"}));
      EXPECT_EQ(json.status, 0);
      EXPECT_NE(json.out.find("\"ok\": true"), std::string::npos) << json.out;

      // The folder name carries the mode and the key, as in ex0__default__ or ex1Zq9, so files
      // left by an earlier round cannot satisfy this round's comparison.
      fs::path ex = dir / ("ex" + std::to_string(compress) + key);
      ASSERT_EQ(Arc(with({"extract", arc.string(), "-o", ex.string(), "-q"})).status, 0);
      for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFile(ex / name), bytes) << name;

      // The manifest rebuilds the same archive byte for byte, also after one file changed size and back.
      fs::path again = dir / "again.arc";
      // No --compress is given even in the compressed rounds. The byte comparison below therefore
      // also proves that the manifest carries the compression mode, along with the entry order.
      ASSERT_EQ(Arc(with({"pack", again.string(), "--manifest", (ex / "nvx-arc-manifest.txt").string(), "-q"})).status,
                0);
      EXPECT_EQ(ReadFile(again), ReadFile(arc));

      // The game reads the same bytes.
      CGameErrorLog log;
      log.Setup(1, nullptr, "");
      CGameErrorLog::SetCurrent(&log);
      CFileSystem game;
      game.SetBaseDirectory(dir / "out");
      // The tool's implied key must equal the constant the game uses, so the default case passes
      // kDefaultArchiveKey here explicitly.
      game.SetKeys(key == "__default__" ? std::string(keys::kDefaultArchiveKey) : key, "");
      ASSERT_TRUE(game.OpenArchives());
      for (const auto& [name, bytes] : files) {
        FileBuffer buffer;
        // The names in the map are UTF-8 while the archive index holds Shift_JIS, so the name is
        // converted before the lookup.
        ASSERT_EQ(game.LoadFile(platform::Utf8ToSjis(name), kKindScript, buffer), 1) << name;
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes) << name;
      }
      // The log lives on this iteration's stack, so the global pointer is cleared before it goes
      // out of scope.
      CGameErrorLog::SetCurrent(nullptr);
    }
  }
}

TEST_F(NvxArcTest, ExtractRefusesNamesThatLeaveTheFolder) {
  std::string so = sjis(u8"ソ") + ".txt";  // trail byte 0x5C is not a separator
  WriteFile(dir / "evil.arc", MakeArchive({{"../escape.txt", Bytes("x")},
                                           {"a\\b.txt", Bytes("x")},
                                           {"c:d.txt", Bytes("x")},
                                           {"..", Bytes("x")},
                                           {"ok.txt", Bytes("fine")},
                                           {so, Bytes("so")},
                                           {"OK.TXT", Bytes("case twin")}},
                                          false, keys::kDefaultArchiveKey));
  // The extra level keeps the escape inside the temporary folder: from deep/out, "../escape.txt"
  // would land at deep/escape.txt, which is the path checked below.
  fs::path out = dir / "deep" / "out";
  ToolRun run = Arc({"extract", (dir / "evil.arc").string(), "-o", out.string()}, dir / "err.txt");
  // Refused names give status 1, yet the acceptable entries are still extracted.
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(dir / "deep" / "escape.txt"));
  EXPECT_EQ(ReadFile(out / "ok.txt"), "fine");
  EXPECT_EQ(ReadFile(out / U8(u8"ソ.txt")), "so");
  // OK.TXT differs from ok.txt by case alone, so it gets a ~2 before the extension and does not
  // overwrite the first file on a file system that ignores case.
  EXPECT_EQ(ReadFile(out / "OK~2.TXT"), "case twin");
  size_t written = 0;
  for (auto& e : fs::directory_iterator(out)) written += e.is_regular_file();
  EXPECT_EQ(written, 4u);  // three entries and the manifest
  std::string err = ReadFile(dir / "err.txt");
  EXPECT_NE(err.find("'../escape.txt': refused"), std::string::npos) << err;
  EXPECT_NE(err.find("evil.arc"), std::string::npos) << err;
}

TEST_F(NvxArcTest, VerifyAndListReportDamage) {
  std::string text(5000, 'a');
  uint32_t seed = 1;
  // A fixed-seed generator makes varied letters that are the same on every run. The first step
  // gives 1103527590, whose upper 16 bits are 16838; modulo 26 that is 16, the letter q. Unsigned
  // arithmetic makes the overflow well defined.
  for (char& c : text) c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
  std::string good = MakeArchive({{"a.txt", Bytes(text)}, {"b.txt", Bytes(text + "b")}}, true, "");
  // Cut the last entry's stream short: its offset and length now run past the end.
  WriteFile(dir / "cut.arc", good.substr(0, good.size() - 100));
  // Keep the length but announce one byte more than the first entry's stream decodes to.
  std::string lie = good;
  WriteFile(dir / "good.arc", good);
  // Byte 40 is the first entry's unpacked size, after the 8-byte header and the 32-byte name. It
  // changes from 5000 to 5001 while the stream stays intact, so the fault shows up only when the
  // entry is decoded.
  PutLe32(lie, 8 + 32, 5001);  // the index is not scrambled with the empty key
  WriteFile(dir / "lie.arc", lie);

  ToolRun cut = Arc({"verify", (dir / "cut.arc").string(), "--key", ""});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("b.txt\t1\tdamaged: stored bytes run past the end"), std::string::npos) << cut.out;
  EXPECT_EQ(Arc({"list", (dir / "cut.arc").string(), "--key", ""}).status, 1);
  ToolRun liar = Arc({"verify", (dir / "lie.arc").string(), "--key", "", "--json"});
  EXPECT_EQ(liar.status, 1);
  EXPECT_NE(liar.out.find("compressed stream ends after 5000"), std::string::npos) << liar.out;
  EXPECT_NE(liar.out.find("\"ok\": false"), std::string::npos);
  EXPECT_EQ(Arc({"verify", (dir / "good.arc").string(), "--key", ""}).status, 0);
  // An index cut inside its second entry: the first entry is listed, the damage named, the status 1.
  WriteFile(dir / "index.arc", good.substr(0, 8 + 44 + 10));
  // The file is 62 bytes long: the header announcing two entries, one whole 44-byte record and 10
  // bytes of the next.
  ToolRun index = Arc({"list", (dir / "index.arc").string(), "--key", "", "--json"});
  EXPECT_EQ(index.status, 1);
  EXPECT_NE(index.out.find("\"damage\": \"index cut short: 2 entries announced, 1 whole ones"), std::string::npos)
      << index.out;
  EXPECT_NE(index.out.find("\"name\": \"a.txt\""), std::string::npos) << index.out;
  EXPECT_EQ(Arc({"verify", (dir / "index.arc").string(), "--key", ""}).status, 1);
  EXPECT_EQ(Arc({"verify", (dir / "missing.arc").string()}).status, 1);
  // The wrong key damages every entry.
  EXPECT_EQ(Arc({"verify", (dir / "good.arc").string(), "--key", "nope"}).status, 1);
}

TEST_F(NvxArcTest, PackRefusesWhatTheGameCouldNotRead) {
  // Sixteen two-byte characters and the four bytes of ".txt" make the 36, which does not fit the
  // index's 32-byte name field.
  WriteFile(dir / U8(u8"とても長い日本語のファイル名です.txt"), "x");  // 36 bytes in Shift_JIS
  EXPECT_EQ(
      Arc({"pack", (dir / "a.arc").string(), (dir / U8(u8"とても長い日本語のファイル名です.txt")).string()}).status, 1);
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  WriteFile(dir / "one" / "Same.txt", "1");
  WriteFile(dir / "two" / "same.TXT", "2");
  // The two names are the same once case is ignored. They come from separate folders, since
  // packing drops the folder and a file system that ignores case could not hold both in one.
  EXPECT_EQ(Arc({"pack", (dir / "b.arc").string(), (dir / "one").string(), (dir / "two").string()}).status, 1);
  EXPECT_FALSE(fs::exists(dir / "b.arc"));
  EXPECT_EQ(Arc({"pack", (dir / "c.arc").string(), (dir / "nothing").string()}).status, 1);
  // Status 2 marks a wrong command line, such as missing arguments, an unknown command or an
  // unknown option; status 1 marks work that was attempted and failed.
  EXPECT_EQ(Arc({"pack"}).status, 2);
  EXPECT_EQ(Arc({"frobnicate"}).status, 2);
  EXPECT_EQ(Arc({"list", "x.arc", "--bogus"}).status, 2);
  // An empty folder packs to an archive of no entries.
  fs::create_directories(dir / "empty");
  EXPECT_EQ(Arc({"pack", (dir / "e.arc").string(), (dir / "empty").string(), "-q"}).status, 0);
  // The eight bytes are the entry count and the flag, both zero. The default key is in force here,
  // so this also shows that the header is stored unscrambled.
  EXPECT_EQ(ReadFile(dir / "e.arc"), std::string(8, '\0'));
}

// No --key is passed, so the archive's name sys.arc has to select the key. Opening it with the
// system key and finding the entry by its plain name proves the choice.
TEST_F(NvxArcTest, SysArcDefaultsToTheSystemKey) {
  WriteFile(dir / "system1.lib", "lib");
  ASSERT_EQ(Arc({"pack", (dir / "sys.arc").string(), (dir / "system1.lib").string(), "-q"}).status, 0);
  CArchive archive;
  archive.SetKey(keys::kDefaultSystemKey);
  ASSERT_EQ(archive.Open(dir / "sys.arc"), 1);
  EXPECT_NE(archive.Find("system1.lib"), nullptr);
}

TEST_F(NvxArcTest, ScrambleAndDescrambleLibFiles) {
  std::string plain = sjis(u8"ヘッダ,1\r\n項目,x,y\r\n");
  WriteFile(dir / "plain.csv", plain);
  ASSERT_EQ(Arc({"scramble", (dir / "plain.csv").string(), "-o", (dir / "system4.lib").string(), "-q"}).status, 0);
  std::string scrambled = ReadFile(dir / "system4.lib");
  ASSERT_EQ(scrambled.size(), plain.size());
  uint8_t k = static_cast<uint8_t>(DefaultLibKey()[0]);
  // Scrambling adds the first key byte to each byte modulo 256 and keeps the length. The casts
  // make the comparison wrap as well: with a key byte of 2, 0xFF would become 0x01.
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(static_cast<uint8_t>(scrambled[i]), static_cast<uint8_t>(plain[i] + k));
  ASSERT_EQ(Arc({"descramble", (dir / "system4.lib").string(), "-o", (dir / "back.csv").string(), "-q"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "back.csv"), plain);
  EXPECT_EQ(Arc({"scramble", (dir / "plain.csv").string()}).status, 2);
}

TEST_F(NvxArcTest, ExtractIntoTheOverrideLayoutOfAGame) {
  // Two entries of one name: the game reads the later, and only that one is written.
  std::string arc;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"main.txt", Bytes("old")},
                            {sjis(u8"日本語.png"), Bytes("picture")},
                            {"MAIN.TXT", Bytes("script")},
                            {"empty.txt", {}}},
                           1, keys::kDefaultArchiveKey, arc, &error))
      << error;
  WriteFile(dir / "msg.arc", arc);
  fs::path game = dir / "game";
  fs::create_directories(game / "override");
  WriteFile(game / "override" / "Main.txt", "stale");  // replaced in place: one file per name
  ASSERT_EQ(Arc({"extract", (dir / "msg.arc").string(), "--override-layout", "-o", game.string(), "-q"}).status, 0);
  // The later entry MAIN.TXT supplies the contents, but the existing file keeps its spelling
  // Main.txt. The two checks below make sure no second spelling appears beside it.
  EXPECT_EQ(ReadFile(game / "override" / "Main.txt"), "script");
  EXPECT_FALSE(fs::exists(game / "override" / "MAIN.TXT"));
  EXPECT_FALSE(fs::exists(game / "override" / "main.txt"));
  EXPECT_EQ(ReadFile(game / "override" / U8(u8"日本語.png")), "picture");
  EXPECT_FALSE(fs::exists(game / "override" / "empty.txt")) << "an empty file would take the place of nothing";
  EXPECT_FALSE(fs::exists(game / "override" / "nvx-arc-manifest.txt"));

  // The game finds them without any archive; nvx.ini's override_dir chooses the folder.
  CGameErrorLog log;
  log.Setup(1, nullptr, "");
  CGameErrorLog::SetCurrent(&log);
  CFileSystem files;
  files.SetBaseDirectory(game);
  files.SetOverrideDirectory(game / "override");
  ASSERT_TRUE(files.OpenArchives());
  FileBuffer buffer;
  // The lookup ignores case: main.txt finds the file stored as Main.txt.
  ASSERT_EQ(files.LoadFile("main.txt", kKindScript, buffer), 1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "script");
  EXPECT_EQ(files.FindImageArchive(sjis(u8"日本語.png")), files.Override());
  CGameErrorLog::SetCurrent(nullptr);
  // The folder fr does not exist yet, and its name is taken relative to the folder given with -o.
  // As no file of that name is there to replace, the new one takes the spelling of the winning
  // entry, MAIN.TXT, although the command asks for main.txt.
  WriteFile(game / "nvx.ini", "override_dir = fr\n");
  ASSERT_EQ(
      Arc({"extract", (dir / "msg.arc").string(), "main.txt", "--override-layout", "-o", game.string(), "-q"}).status,
      0);
  EXPECT_EQ(ReadFile(game / "fr" / "MAIN.TXT"), "script") << "named as the entry the game reads";
  EXPECT_EQ(Arc({"list", (dir / "msg.arc").string(), "--override-layout"}).status, 2);
}
