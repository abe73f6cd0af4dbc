// The resident script: its bytes, its label table and the tokenizer that cuts it into text chunks and tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LabelEntry {
  int32_t position;  // byte just after the closing ']'
  char name[64];     // zero-padded; a 64-byte name has no terminator
};
static_assert(sizeof(LabelEntry) == 68);

// One token of NextToken. Fixed buffers: the tokenizer allocates nothing.
struct ScriptToken {
  static constexpr size_t kMaxText = 1023;
  static constexpr size_t kMaxTag = 259;

  char text[kMaxText + 1];
  int32_t length = 0;
  int32_t next = 0;   // new read position
  int32_t start = 0;  // offset of the tag's '<', or of the first byte taken into a text chunk
  bool isTag = false;
  bool overflow = false;      // a text chunk cut at kMaxText
  bool tooLong = false;       // a tag over kMaxTag bytes: text holds its head only
  bool unterminated = false;  // a tag without its closing '>' before the end of the script

  std::string_view View() const { return {text, static_cast<size_t>(length)}; }
  bool Empty() const { return length == 0; }
};

// A tag split into its command name and trimmed arguments. Every argument is made of distinct bytes
// of the tag, so all of them fit one buffer of the tag's size.
struct ParsedTag {
  static constexpr int kMaxArguments = 50;

  std::string_view name;
  int count = 0;
  bool excessArguments = false;  // more than kMaxArguments were written; the rest are ignored

  std::string_view Arg(int index) const {
    if (index < 0 || index >= count || index >= kMaxArguments) return {};
    return std::string_view(m_storage + m_offset[index], m_length[index]);
  }

  char m_storage[ScriptToken::kMaxTag + 1];
  uint16_t m_offset[kMaxArguments];
  uint16_t m_length[kMaxArguments];
};

class ScriptSource {
 public:
  static constexpr size_t kMaxName = 31;
  static constexpr size_t kMaxLabel = 64;

  // Makes the named script file resident (true). An empty name, or the resident script's own name in
  // any letter case, does nothing. False when the name is too long or the file cannot be loaded (then
  // nothing is resident).
  [[nodiscard]] bool LoadScript(std::string_view name);
  // The same from bytes already in memory (tools, tests, the fuzzer).
  [[nodiscard]] bool LoadFromMemory(std::string_view name, std::string_view bytes);
  void Free();
  void Swap(ScriptSource& other) noexcept;

  // Position of the first label of that name (case-insensitive, at most 64 bytes compared), or -1.
  // Looked up in an index built with the label table: no scan, no allocation.
  int32_t FindLabel(std::string_view name) const;

  // The next token at position: a text chunk or a tag. An empty token means the end of the script
  // (next is then size + 1).
  void NextToken(int32_t position, bool windowHasText, ScriptToken& token) const;
  static void NextToken(std::string_view script, int32_t position, bool windowHasText, ScriptToken& token);

  static std::string_view CommandName(std::string_view tag);
  static int ArgumentCount(std::string_view tag);
  // The trimmed argument index (0-based); empty when index is not below ArgumentCount.
  static std::string Argument(std::string_view tag, int index);
  static void ParseTag(std::string_view tag, ParsedTag& out);

  static std::vector<LabelEntry> BuildLabels(std::string_view script);

  const std::string& Name() const { return m_name; }
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(m_buffer.data()), m_buffer.size()}; }
  int32_t Size() const { return static_cast<int32_t>(m_buffer.size()); }
  const std::vector<LabelEntry>& Labels() const { return m_labels; }
  bool IsLoaded() const { return !m_name.empty(); }

 private:
  std::string m_name;
  std::vector<uint8_t> m_buffer;
  static constexpr int32_t kNoLabel = -1;
  struct LabelSlot {
    int32_t label = kNoLabel;  // number in m_labels, or kNoLabel for a free slot
    uint32_t hash = 0;         // of the folded name
  };
  void IndexLabels();

  std::vector<LabelEntry> m_labels;
  std::vector<LabelSlot> m_labelSlots;
};
