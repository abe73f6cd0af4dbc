// The scrambling keys shared by the game and nvx-arc: built-in defaults and their settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keys {

// Index key of every archive except sys.arc (7 ASCII characters).
inline constexpr std::string_view kDefaultArchiveKey = "NvxPack";
// Index key of sys.arc (5 ASCII characters).
inline constexpr std::string_view kDefaultSystemKey = "NvxSy";
// Key of the .lib definition files: three double-byte characters, of which only the first byte is used.
inline constexpr std::u8string_view kDefaultLibKeyUtf8 = u8"鍵定義";
// Key of the script names in kidoku.dat: four characters, of which only the first byte is used.
inline constexpr std::string_view kDefaultReadFlagKey = "Kdk0";

// Settings names (nvx.ini keys; the command line sets the same ones).
inline constexpr const char* kArchiveKeySetting = "archive_key";
inline constexpr const char* kSystemKeySetting = "system_key";
inline constexpr const char* kLibKeySetting = "lib_key";
inline constexpr const char* kReadFlagKeySetting = "read_flag_key";
inline constexpr const char* kEntryLimitSetting = "archive_entry_limit";

// Largest decoded entry an archive may announce before the entry counts as damaged.
inline constexpr uint32_t kDefaultEntryLimit = 256u << 20;

}  // namespace keys

// The built-in .lib key in Shift_JIS.
std::string DefaultLibKey();

// The keys in force: the setting when present (an empty value means no scrambling), else the default.
std::string ArchiveKeySetting();
std::string SystemKeySetting();
// Settings hold text as UTF-8; the .lib key is used in Shift_JIS.
std::string LibKeySetting();
// The byte the names in kidoku.dat are scrambled with: the first byte of the key in Shift_JIS (0, no
// scrambling, for an empty key).
uint8_t ReadFlagKeyByte();
uint32_t EntryLimitSetting();
