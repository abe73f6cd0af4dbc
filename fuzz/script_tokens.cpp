// Fuzz target: the script tokenizer over arbitrary bytes — every token, every tag's name and arguments,
// the label table and its lookups, and the trace's line numbers and escaping.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/ScriptSource.h"
#include "script/ScriptTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  static ScriptToken token;
  static ParsedTag tag;
  CScriptTrace trace;
  size_t bytes = 0;
  int32_t position = 0;
  // Every token moves the position forward, so this ends; the bound only guards the fuzzer's time.
  for (int guard = 0; guard < 100000; ++guard) {
    ScriptSource::NextToken(script, position, guard & 1, token);
    if (token.Empty()) break;
    if (token.next <= position) __builtin_trap();
    if (token.length > (token.isTag ? 259 : 1023)) __builtin_trap();
    position = token.next;
    bytes += CScriptTrace::Escape(token.View(), !token.isTag).size();
    trace.LineOf(script, token.start);
    if (!token.isTag) continue;
    ScriptSource::ParseTag(token.View(), tag);
    if (tag.count > ParsedTag::kMaxArguments) __builtin_trap();
    for (int i = 0; i < tag.count; ++i) bytes += tag.Arg(i).size();
    bytes += ScriptSource::Argument(token.View(), tag.count - 1).size();
  }
  // Tags are parsed from any bytes too, not only from what the tokenizer cuts.
  ScriptSource::ParseTag(script.substr(0, 259), tag);

  ScriptSource source;
  if (!source.LoadFromMemory("fuzz.txt", script)) return 0;
  for (const LabelEntry& label : source.Labels()) {
    if (label.position < 0 || label.position > source.Size()) __builtin_trap();
    source.FindLabel(std::string_view(label.name, sizeof label.name));
  }
  return bytes == SIZE_MAX;
}
