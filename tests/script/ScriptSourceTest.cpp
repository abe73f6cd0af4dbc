// ScriptSource: tokens, tag arguments, labels and loading, with the Shift_JIS trail-byte cases and the
// limits of the fixed buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "ScriptTestUtil.h"
#include "platform/Sjis.h"
#include "script/ScriptSource.h"

using namespace scripttest;

// Every allocation of this test program is counted, so a test can show that a lookup makes none. All
// the plain forms are replaced together (so no block crosses from one allocator to the other), out of
// line: inlined into a caller, malloc and free would look mismatched to the compiler.
namespace {
std::atomic<long> g_allocations{0};

void* CountedAllocation(std::size_t size) noexcept {
  ++g_allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

// Every token of a script: tags as written, text chunks in quotes.
std::vector<std::string> Tokens(std::string_view script, bool windowHasText = false) {
  std::vector<std::string> out;
  ScriptToken token;
  int32_t position = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    ScriptSource::NextToken(script, position, windowHasText, token);
    if (token.Empty()) break;
    out.push_back(token.isTag ? std::string(token.View()) : "\"" + std::string(token.View()) + "\"");
    position = token.next;
  }
  return out;
}

struct TokenCase {
  const char* name;
  std::string script;  // Shift_JIS
  bool windowHasText;
  std::vector<std::string> tokens;
};

class TokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, CutsTheScriptIntoTheseTokens) {
  EXPECT_EQ(Tokens(GetParam().script, GetParam().windowHasText), GetParam().tokens);
}

const std::string kSample =
    S(u8"[start]\r\n// scene one\r\n<ImageLoad 0, picture.bmp>\r\n<Update Cross, 1000>\r\n"
      u8"【Name】「……」\r\n<KW>\r\n<Jump next>\r\n");

INSTANTIATE_TEST_SUITE_P(
    Scripts, TokenTable,
    testing::Values(
        TokenCase{"SampleWithEmptyWindow",
                  kSample,
                  false,
                  {"<ImageLoad 0, picture.bmp>", "<Update Cross, 1000>", S(u8"\"【Name】「……」\r\n\""), "<KW>",
                   "<Jump next>"}},
        // With text in the window the line breaks between tags are text.
        TokenCase{"SampleWithTextInWindow",
                  kSample,
                  true,
                  {"\"\r\n\r\n\"", "<ImageLoad 0, picture.bmp>", "\"\r\n\"", "<Update Cross, 1000>",
                   S(u8"\"\r\n【Name】「……」\r\n\""), "<KW>", "\"\r\n\"", "<Jump next>"}},
        TokenCase{"TabDroppedFullWidthSpaceKept", S(u8"a\tb　c<KW>"), false, {S(u8"\"ab　c\""), "<KW>"}},
        TokenCase{"LabelAndBlockCommentLeaveNoTrace", "x[lbl]y/* c */z<KW>", false, {"\"xyz\"", "<KW>"}},
        TokenCase{"LineCommentHidesATag", "// <KW>\r\n<TW 5>", false, {"<TW 5>"}},
        TokenCase{"LineCommentEndsAtLoneLineFeed", "// note\nText<KW>", true, {"\"\nText\"", "<KW>"}},
        TokenCase{"LineCommentRunsOverALoneCarriageReturn", "// a\rb<KW>\r\n<TW 5>", false, {"<TW 5>"}},
        TokenCase{"TextAfterTheLastTagIsNeverShown", "<KW>tail", false, {"<KW>"}},
        TokenCase{"UnclosedBlockCommentRunsToTheEnd", "ab/* never closed <KW>", false, {}},
        TokenCase{"ZeroByteEndsTheScript", std::string("ab\0<KW>", 7), false, {}},
        TokenCase{"GreaterThanInsideParentheses", "<If a, (x>1)>", false, {"<If a, (x>1)>"}},
        TokenCase{"TagOverTwoLines", "<ImageLoad 0,\r\npicture.bmp>", false, {"<ImageLoad 0,\r\npicture.bmp>"}},
        // 0x81 0x5B (ー) and 0x81 0x5D (‐) carry '[' and ']' as trail bytes; 0x95 0x5C (表) carries '\'.
        TokenCase{"TrailBytesAreNoDelimiters", S(u8"ラーメン‐表<KW>"), false, {S(u8"\"ラーメン‐表\""), "<KW>"}},
        TokenCase{"LabelWithTwoByteName", S(u8"[ラベル‐1]本文<KW>"), false, {S(u8"\"本文\""), "<KW>"}},
        // A label that is not closed before the tag only hides the text up to the tag.
        TokenCase{"UnclosedLabelStopsAtTheTag", "a[b<KW>c]", false, {"\"a\"", "<KW>"}}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ScriptSourceTokens, PositionsOfTextAndTags) {
  std::string script = "\r\nHello<KW>";
  ScriptToken token;
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_FALSE(token.isTag);
  EXPECT_EQ(token.start, 2);  // the first byte taken, not the dropped line break
  EXPECT_EQ(token.next, 7);   // the tag's '<'
  ScriptSource::NextToken(script, token.next, true, token);
  EXPECT_TRUE(token.isTag);
  EXPECT_EQ(token.next, static_cast<int32_t>(script.size()));
  ScriptSource::NextToken(script, token.next, true, token);
  EXPECT_TRUE(token.Empty());
  EXPECT_EQ(token.next, static_cast<int32_t>(script.size()) + 1);
  // Out-of-range positions are the end, never a read outside the bytes.
  for (int32_t position : {-5, 100}) {
    ScriptSource::NextToken(script, position, false, token);
    EXPECT_TRUE(token.Empty());
  }
}

TEST(ScriptSourceTokens, LongTextIsCutWithoutSplittingACharacter) {
  ScriptToken token;
  std::string script = std::string(1100, 'x') + "<KW>";
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_EQ(token.length, 1023);
  EXPECT_TRUE(token.overflow);
  EXPECT_EQ(token.next, 1100);

  script = std::string(1022, 'x') + S(u8"あい") + "<KW>";
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_EQ(token.length, 1022);
  EXPECT_TRUE(token.overflow);
}

TEST(ScriptSourceTokens, OverlongAndUnterminatedTags) {
  ScriptToken token;
  std::string script = "<Mov a, " + std::string(300, 'x') + "><KW>";
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_TRUE(token.isTag);
  EXPECT_TRUE(token.tooLong);
  EXPECT_LE(token.length, 259);
  EXPECT_EQ(token.next, static_cast<int32_t>(script.size()) - 4);  // past the real '>'
  ScriptSource::NextToken(script, token.next, false, token);
  EXPECT_EQ(token.View(), "<KW>");

  script = "<Mov a, 1";
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_TRUE(token.unterminated);
  EXPECT_EQ(token.next, static_cast<int32_t>(script.size()));

  // Exactly 259 bytes is still whole.
  script = "<" + std::string(257, 'x') + ">";
  ScriptSource::NextToken(script, 0, false, token);
  EXPECT_FALSE(token.tooLong);
  EXPECT_EQ(token.length, 259);
}

struct TagCase {
  std::string tag;
  std::string name;
  std::vector<std::string> arguments;
};

class TagTable : public testing::TestWithParam<TagCase> {};

TEST_P(TagTable, NameAndArguments) {
  const TagCase& c = GetParam();
  EXPECT_EQ(ScriptSource::CommandName(c.tag), c.name);
  ASSERT_EQ(ScriptSource::ArgumentCount(c.tag), static_cast<int>(c.arguments.size()));
  for (size_t i = 0; i < c.arguments.size(); ++i) EXPECT_EQ(ScriptSource::Argument(c.tag, int(i)), c.arguments[i]);
  EXPECT_EQ(ScriptSource::Argument(c.tag, int(c.arguments.size())), "");
  EXPECT_EQ(ScriptSource::Argument(c.tag, -1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagTable,
    testing::Values(TagCase{"<ImageLoad 1, picture.bmp, 0, 0>", "ImageLoad", {"1", "picture.bmp", "0", "0"}},
                    TagCase{"<If target, flag==1>", "If", {"target", "flag==1"}}, TagCase{"<KW>", "KW", {}},
                    TagCase{"<KW >", "KW", {""}}, TagCase{"<If a, (x>1)>", "If", {"a", "(x>1)"}},
                    TagCase{"<SltAdd 0, target, (A, B)>", "SltAdd", {"0", "target", "(A, B)"}},
                    TagCase{"<ImageLoad 0,\r\npicture.bmp>", "ImageLoad", {"0", "picture.bmp"}},
                    TagCase{S(u8"<　Jump　lbl　>"), "Jump", {"lbl"}}, TagCase{"<\r\n\tJump lbl>", "Jump", {"lbl"}},
                    TagCase{"<Jump a /* note, with comma */>", "Jump", {"a"}},
                    TagCase{"<Jump a // note\r\n>", "Jump", {"a"}}, TagCase{"<Mov a,,b>", "Mov", {"a", "", "b"}},
                    TagCase{"</WinFontColor>", "/WinFontColor", {}},
                    // A trailing full-width space is trimmed; a trail byte 0x40 inside a character is not.
                    TagCase{S(u8"<Mov s, 表　>"), "Mov", {"s", S(u8"表")}},
                    TagCase{S(u8"<Mov s, ー,ソ>"), "Mov", {"s", S(u8"ー"), S(u8"ソ")}}));

TEST(ScriptSourceTags, AtMostFiftyArguments) {
  std::string tag = "<SltAdd 0";
  for (int i = 1; i < 60; ++i) tag += ", " + std::to_string(i);
  tag += ">";
  ParsedTag parsed;
  ScriptSource::ParseTag(tag, parsed);
  EXPECT_EQ(parsed.count, 50);
  EXPECT_TRUE(parsed.excessArguments);
  EXPECT_EQ(parsed.Arg(49), "49");
  EXPECT_EQ(parsed.Arg(50), "");
}

TEST(ScriptSourceLabels, TableInFileOrderOutsideComments) {
  std::string script = S(u8"[a]x[b]/*[c]*/[ラベル‐1]// [d]\r\n[A]<If [e]>[f(])]");
  ScriptSource source;
  ASSERT_EQ(source.LoadFromMemory("main.txt", script), 1);
  std::vector<std::string> names;
  for (const LabelEntry& entry : source.Labels()) names.emplace_back(entry.name, strnlen(entry.name, 64));
  // The label scan does not know tags: "[e]" inside one is a label too.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", S(u8"ラベル‐1"), "A", "e", "f(])"}));
  EXPECT_EQ(source.FindLabel("A"), 3);  // the first of the duplicates
  EXPECT_EQ(source.FindLabel("b"), 7);
  EXPECT_EQ(source.FindLabel(S(u8"ラベル‐1")), static_cast<int32_t>(script.find("//")));
  EXPECT_EQ(source.FindLabel("c"), -1);
  EXPECT_EQ(source.FindLabel("d"), -1);
  EXPECT_EQ(source.FindLabel(""), -1);
}

TEST(ScriptSourceLabels, LongNamesAndUnclosedLabels) {
  std::string longName(70, 'k');
  ScriptSource source;
  ASSERT_TRUE(source.LoadFromMemory("main.txt", "[" + longName + "]x[open"));
  ASSERT_EQ(source.Labels().size(), 1u);
  EXPECT_EQ(std::string(source.Labels()[0].name, 64), longName.substr(0, 64));
  EXPECT_EQ(source.FindLabel(longName), 72);  // the same first 64 bytes
  EXPECT_EQ(source.FindLabel("open"), -1);
}

// The lookup rules of a scan in file order (ASCII case folded, trail bytes kept, the first 64 bytes,
// the first match), against the index, over names that collide in case, in trail bytes and at the cut.
TEST(ScriptSourceLabels, IndexFindsWhatAScanInFileOrderFinds) {
  const std::vector<std::string> pieces = {"a", "A", "z", "Z", "_", "1", "\x83\x5A", "\x83\x7A", "\x82\xA0"};
  std::mt19937 random(7);
  auto name = [&](size_t parts) {
    std::string out;
    for (size_t i = 0; i < parts; ++i) out += pieces[random() % pieces.size()];
    return out;
  };
  std::string script;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    names.push_back(name(i % 100 == 0 ? 40 : 1 + random() % 4));  // some longer than 64 bytes
    script += "[" + names.back() + "]\r\n<KW>\r\n";
  }
  ScriptSource source;
  ASSERT_EQ(source.LoadFromMemory("main.txt", script), 1);
  ASSERT_EQ(source.Labels().size(), names.size());
  auto scan = [&](std::string_view wanted) -> int32_t {
    wanted = wanted.substr(0, std::min<size_t>(wanted.size(), 64));
    for (const LabelEntry& entry : source.Labels())
      if (platform::SjisEqualNoCase(std::string_view(entry.name, strnlen(entry.name, 64)), wanted))
        return entry.position;
    return -1;
  };
  std::vector<std::string> queries = {"", std::string(1, '\x83'), "\x83\x5A\x83"};
  for (const std::string& n : names) {
    queries.push_back(n);
    queries.push_back(platform::SjisUpper(n));
    queries.push_back(n + "a");
  }
  for (int i = 0; i < 3000; ++i) queries.push_back(name(1 + random() % 5));
  int found = 0;
  for (const std::string& q : queries) {
    ASSERT_EQ(source.FindLabel(q), scan(q)) << testing::PrintToString(q);
    found += scan(q) >= 0;
  }
  EXPECT_GT(found, 6000);
}

TEST(ScriptSourceLabels, LookupsAllocateNothing) {
  std::string script;
  for (int i = 0; i < 1000; ++i) script += "[a_label_name_longer_than_sso_" + std::to_string(i) + "]\r\n";
  ScriptSource source;
  ASSERT_EQ(source.LoadFromMemory("main.txt", script), 1);
  const std::string last = "A_LABEL_NAME_LONGER_THAN_SSO_999";
  const std::string absent = "no_label_has_this_long_name_at_all";
  long before = g_allocations;
  int32_t position = source.FindLabel(last);
  int32_t none = source.FindLabel(absent);
  EXPECT_EQ(g_allocations - before, 0);
  EXPECT_EQ(position, static_cast<int32_t>(script.size() - 2));
  EXPECT_EQ(none, -1);
}

TEST(ScriptSourceLoading, ThroughTheScriptArchive) {
  QuietLogs logs;
  DataFolder data({{"main.txt", "[x]<KW>\r\n"}, {"other.txt", "[y]"}}, "h\r\n");
  ScriptSource source;
  EXPECT_EQ(source.LoadScript("main.txt"), 1);
  EXPECT_EQ(source.Name(), "main.txt");
  EXPECT_EQ(source.Size(), 9);
  EXPECT_EQ(source.FindLabel("x"), 3);
  const char* bytes = source.Bytes().data();
  // The resident script's own name in another case, and an empty name, load nothing.
  EXPECT_EQ(source.LoadScript("MAIN.TXT"), 1);
  EXPECT_EQ(source.LoadScript(""), 1);
  EXPECT_EQ(source.Bytes().data(), bytes);
  EXPECT_EQ(source.Name(), "main.txt");

  EXPECT_EQ(source.LoadScript("other.txt"), 1);
  EXPECT_EQ(source.FindLabel("y"), 3);
  EXPECT_EQ(source.FindLabel("x"), -1);

  EXPECT_EQ(source.LoadScript("missing.txt"), 0);
  EXPECT_FALSE(source.IsLoaded());
  EXPECT_EQ(source.Size(), 0);
  EXPECT_TRUE(logs.Logged("missing.txt"));

  EXPECT_EQ(source.LoadScript(std::string(32, 'n') + ".txt"), 0);
  EXPECT_TRUE(logs.Logged("script name longer than 31 bytes"));
}

}  // namespace
