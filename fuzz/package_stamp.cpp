// Fuzzes the reading of a package file's platform stamp from its ELF section headers:
// whatever the file holds, the answer is a reason or a stamp of bounded size, never a read
// outside the file (the sanitizer watches). An input that does not start like an ELF file
// is laid over a small valid shared library image that carries a stamp, at an offset its
// first byte picks, so runs reach the section headers from the start.
#include <elf.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/ide/package_stamp.h"

namespace {

constexpr char kNames[] = "\0.shstrtab\0.zorv.platform";  // with its final NUL: 26 bytes
constexpr char kStamp[] = "0123456789abcdef";
constexpr std::uint64_t kNamesOffset = sizeof(Elf64_Ehdr);
constexpr std::uint64_t kStampOffset = kNamesOffset + sizeof kNames;
constexpr std::uint64_t kSectionsOffset = 112;

std::string ValidImage() {
  std::string image(kSectionsOffset + 3 * sizeof(Elf64_Shdr), '\0');
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shoff = kSectionsOffset;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  std::memcpy(image.data(), &header, sizeof header);
  std::memcpy(image.data() + kNamesOffset, kNames, sizeof kNames);
  std::memcpy(image.data() + kStampOffset, kStamp, sizeof kStamp - 1);
  Elf64_Shdr sections[3]{};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_STRTAB;
  sections[1].sh_offset = kNamesOffset;
  sections[1].sh_size = sizeof kNames;
  sections[2].sh_name = 11;
  sections[2].sh_type = SHT_PROGBITS;
  sections[2].sh_offset = kStampOffset;
  sections[2].sh_size = sizeof kStamp - 1;
  std::memcpy(image.data() + kSectionsOffset, sections, sizeof sections);
  return image;
}

// The file the reader is given: the input itself when it starts like an ELF file, else the
// valid image with the input's bytes (after the first) written over it from the offset the
// first byte picks.
std::string FileBytes(const std::uint8_t* data, std::size_t size) {
  if (size >= SELFMAG && std::memcmp(data, ELFMAG, SELFMAG) == 0)
    return std::string(reinterpret_cast<const char*>(data), size);
  std::string image = ValidImage();
  if (size == 0) return image;
  const std::size_t offset = data[0] * image.size() / 256;
  const std::string patch(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (offset + patch.size() > image.size()) image.resize(offset + patch.size());
  image.replace(offset, patch.size(), patch);
  return image;
}

const std::string& ScratchPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zorv_fuzz_stamp_" + std::to_string(::getpid()) + ".bpl")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = FileBytes(data, size);
  std::ofstream(ScratchPath(), std::ios::binary | std::ios::trunc) << bytes;
  const zorv::TPackageStamp stamp = zorv::ReadPackageStamp(ScratchPath());
  if (stamp.Present && (!stamp.Failure.empty() || stamp.Value.size() > 256)) std::abort();
  // The valid image reads as what it carries.
  if (size == 0 && (!stamp.Present || stamp.Value != kStamp)) std::abort();
  return 0;
}
