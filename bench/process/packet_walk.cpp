// The peer of `zorv table`: a bare pugixml load of a data packet and a walk over every
// row's attributes (their text decoded, touched, never printed). Usage: zorv_bench_packet_walk FILE
#include <cstdio>
#include <string>

#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorv_bench_packet_walk FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 2;
  }
  std::fseek(file, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default)) {
    std::fprintf(stderr, "%s: not XML\n", argv[1]);
    return 2;
  }
  size_t rows = 0, chars = 0;
  for (pugi::xml_node row : doc.child("DATAPACKET").child("ROWDATA").children("ROW")) {
    ++rows;
    for (pugi::xml_attribute a : row.attributes()) chars += std::char_traits<char>::length(a.value());
  }
  std::printf("%zu rows, %zu characters of values\n", rows, chars);
  return 0;
}
