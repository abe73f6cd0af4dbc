// CDIB's image reading: a file from an archive or the data folder, decoded as BMP or PNG into the DIB.
#include <fstream>
#include <memory>
#include <new>

#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "graphics/DIB.h"
#include "graphics/image/BmpDecoder.h"
#include "graphics/image/DataFolder.h"
#include "graphics/image/ImageLimits.h"
#include "graphics/image/PngDecoder.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

namespace {

// Hands the decoders the DIB's own pixel rows and alpha plane, so nothing is copied twice.
class DibSink : public ImageSink {
 public:
  explicit DibSink(CDIB& dib) : m_dib(dib) {}

  bool Allocate(int width, int height, bool hasAlpha, ImageTarget& target) override {
    if (m_dib.AllocateBits(width, height) != 0) return false;
    m_allocated = true;
    CAlphaPlane& plane = m_dib.GetAlphaPlane();
    if (plane.Create(width, height) != 0) return false;
    m_dib.SetHasAlpha(hasAlpha ? 1 : 0);
    target.bgr = m_dib.Bits();
    target.pitch = m_dib.GetPitch();
    target.alpha = plane.Data();
    return true;
  }

  bool Allocated() const { return m_allocated; }

 private:
  CDIB& m_dib;
  bool m_allocated = false;
};

// The extension starts with "png" in any case (".png", ".PNG", ".pngx"); everything else is BMP.
bool IsPngName(std::string_view name) {
  std::string ext = GetExtension(name);
  if (ext.size() < 3) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(ext[0]) == 'p' && lower(ext[1]) == 'n' && lower(ext[2]) == 'g';
}

// The whole file, left uninitialised until read: zero-filling it first would cost a pass over it.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;

  bool Allocate(size_t n) {
    data.reset(new (std::nothrow) uint8_t[n ? n : 1]);
    size = data ? n : 0;
    return data != nullptr;
  }
};

bool ReadDiskFile(const std::filesystem::path& path, FileBytes& bytes, bool& tooLarge) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  // A picture larger than any archive entry may be is not read into memory.
  if (static_cast<uint64_t>(size) > EntryLimitSetting()) {
    tooLarge = true;
    return false;
  }
  if (!bytes.Allocate(static_cast<size_t>(size))) return false;
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data.get()), size));
}

void ReportDamaged(const char* fileName) {
  GameErrorLog().ReportDetail(sjis(u8"[×]画像ファイルが壊れているか大きすぎます"), fileName);
}

}  // namespace

int CDIB::LoadFromMemory(const uint8_t* bytes, int /*reserved*/, size_t size, int bmp) {
  // The alpha plane counts too: a surface's CDIB part keeps only its plane.
  if (m_bits || m_alphaPlane.HasStorage()) return kImageInUse;
  const ImageLimits limits = ImageLimits::FromSettings();
  DibSink sink(*this);
  const int result = bmp ? DecodeBmp(bytes, size, sink, limits) : DecodePng(bytes, size, sink, limits);
  if (result != kImageOk && sink.Allocated()) {
    // A half-decoded picture is no picture; the name the caller stored stays.
    std::string name = m_fileName;
    CDIB::Release();
    SetDibFileName(name);
  }
  return result;
}

int CDIB::Read(const char* fileName, CArchive* archive) {
  if (fileName == nullptr) return kImageNotFound;
  const bool png = IsPngName(fileName);
  FileBytes bytes;

  if (archive) {
    uint32_t size = 0;
    if (!archive->GetSize(fileName, size)) return kImageNotFound;
    if (m_bits || m_alphaPlane.HasStorage()) return kImageInUse;
    SetDibFileName(fileName);
    if (!bytes.Allocate(size)) return kImageNotFound;
    if (!archive->Read(fileName, bytes.data.get(), bytes.size)) return kImageNotFound;
  } else {
    std::filesystem::path path = FindDataFile(Files().BaseDirectory(), fileName);
    if (path.empty()) return kImageNotFound;
    bool tooLarge = false;
    if (!ReadDiskFile(path, bytes, tooLarge)) {
      if (!tooLarge) return kImageNotFound;
      ReportDamaged(fileName);
      return kImageDamaged;
    }
    if (m_bits || m_alphaPlane.HasStorage()) return kImageInUse;
    SetDibFileName(GetFileTitle(fileName));
  }

  const int result = LoadFromMemory(bytes.data.get(), 0, bytes.size, png ? 0 : 1);
  if (result == kImageBadFormat && archive)
    DebugLog().Printf(sjis(u8"CDIB::Readで無効なフォーマットのファイル %s").c_str(), fileName);
  if (result == kImageDamaged) ReportDamaged(fileName);
  return result;
}
