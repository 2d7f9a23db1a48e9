#include "host/ide/package_stamp.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zorv {
namespace {

// A stamp is a hash in hexadecimal; a section much larger is no stamp of ours.
constexpr std::uint64_t kLargestStamp = 256;

// The file, opened for reading; closed when it goes.
class ElfFile {
public:
  explicit ElfFile(const std::string& path) {
    // Not blocking: a FIFO named as a package must not hang the loader.
    fFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fFd < 0) {
      fError = std::strerror(errno);
      return;
    }
    struct stat info {};
    if (fstat(fFd, &info) != 0) fError = std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) fError = "it is not a regular file";
    else fSize = static_cast<std::uint64_t>(info.st_size);
  }
  ~ElfFile() {
    if (fFd >= 0) close(fFd);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  const std::string& Error() const { return fError; }
  std::uint64_t Size() const { return fSize; }
  // Whether [offset, offset + size) lies inside the file.
  bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset <= fSize && size <= fSize - offset; }
  // Reads size bytes at offset; false when they are not all in the file.
  bool ReadAt(std::uint64_t offset, void* buffer, std::uint64_t size) const {
    if (!Holds(offset, size)) return false;
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
      const ssize_t got = pread(fFd, bytes, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes += got;
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::uint64_t>(got);
    }
    return true;
  }

private:
  int fFd = -1;
  std::uint64_t fSize = 0;
  std::string fError;
};

constexpr unsigned char NativeByteOrder() {
  return std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
}

// Why the header is not that of a shared library this machine could load; empty when it is.
std::string HeaderFailure(const Elf64_Ehdr& header) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "it is not a shared library (no ELF header)";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != NativeByteOrder())
    return "it is not a shared library for this machine (another ELF class or byte order)";
  if (header.e_type != ET_DYN) return "it is not a shared library (an ELF file of another type)";
  return {};
}

// The section headers; a reason when they cannot be read.
std::string ReadSectionHeaders(const ElfFile& file, const Elf64_Ehdr& header, std::vector<Elf64_Shdr>& sections,
                               std::uint32_t& namesIndex) {
  if (header.e_shoff == 0) return {};  // no section headers: no stamp either
  if (header.e_shentsize != sizeof(Elf64_Shdr)) return "the file is damaged: its section headers have a wrong size";
  // With very many sections, the first header holds their count and the names' index.
  Elf64_Shdr first{};
  if (!file.ReadAt(header.e_shoff, &first, sizeof first))
    return "the file is damaged: its section headers lie beyond its end";
  std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  if (count > (file.Size() - header.e_shoff) / sizeof(Elf64_Shdr))
    return "the file is damaged: its section headers lie beyond its end";
  sections.resize(count);
  if (!file.ReadAt(header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr)))
    return "the file is damaged: its section headers cannot be read";
  return {};
}

// The section names' table; a reason when it cannot be read.
std::string ReadSectionNames(const ElfFile& file, const std::vector<Elf64_Shdr>& sections, std::uint32_t namesIndex,
                             std::string& names) {
  if (namesIndex == SHN_UNDEF || namesIndex >= sections.size())
    return "the file is damaged: it names no table of section names";
  const Elf64_Shdr& table = sections[namesIndex];
  if (table.sh_type != SHT_STRTAB || !file.Holds(table.sh_offset, table.sh_size))
    return "the file is damaged: its table of section names lies beyond its end";
  names.resize(table.sh_size);
  if (!file.ReadAt(table.sh_offset, names.data(), table.sh_size))
    return "the file is damaged: its table of section names cannot be read";
  return {};
}

bool IsNamed(const std::string& names, std::uint32_t offset, const char* name) {
  if (offset >= names.size()) return false;
  const std::size_t length = std::strlen(name);
  return names.compare(offset, length + 1, std::string(name, length + 1)) == 0;
}

// Reads the stamp's section into stamp; a reason when it cannot be read.
std::string ReadStampSection(const ElfFile& file, const Elf64_Shdr& section, TPackageStamp& stamp) {
  if (section.sh_type != SHT_PROGBITS || section.sh_size > kLargestStamp ||
      !file.Holds(section.sh_offset, section.sh_size))
    return "the file is damaged: its platform stamp cannot be read";
  stamp.Value.resize(section.sh_size);
  if (!file.ReadAt(section.sh_offset, stamp.Value.data(), section.sh_size))
    return "the file is damaged: its platform stamp cannot be read";
  while (!stamp.Value.empty() && stamp.Value.back() == '\0') stamp.Value.pop_back();
  stamp.Present = true;
  return {};
}

}  // namespace

TPackageStamp ReadPackageStamp(const std::string& path) {
  TPackageStamp stamp;
  ElfFile file(path);
  if (!(stamp.Failure = file.Error()).empty()) return stamp;
  Elf64_Ehdr header{};
  if (!file.ReadAt(0, &header, sizeof header)) {
    stamp.Failure = "it is not a shared library (no ELF header)";
    return stamp;
  }
  if (!(stamp.Failure = HeaderFailure(header)).empty()) return stamp;
  std::vector<Elf64_Shdr> sections;
  std::uint32_t namesIndex = SHN_UNDEF;
  if (!(stamp.Failure = ReadSectionHeaders(file, header, sections, namesIndex)).empty() || sections.empty())
    return stamp;
  std::string names;
  if (!(stamp.Failure = ReadSectionNames(file, sections, namesIndex, names)).empty()) return stamp;
  for (const Elf64_Shdr& section : sections)
    if (IsNamed(names, section.sh_name, kPlatformStampSection)) {
      stamp.Failure = ReadStampSection(file, section, stamp);
      break;
    }
  return stamp;
}

}  // namespace zorv
