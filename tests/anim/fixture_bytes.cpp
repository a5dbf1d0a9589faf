// Turns a readable fixture description into the bytes of an animation file, so
// the test fixtures stay reviewable text in the repository.
//
//   anim_fixture_bytes IN OUT
//
// IN holds whitespace-separated tokens: a decimal number is written as a
// little-endian signed 32-bit value; "x" followed by hex digits is written as
// those raw bytes; "#" starts a comment to the end of the line.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: anim_fixture_bytes IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream tokens(line.substr(0, line.find('#')));
    std::string token;
    while (tokens >> token) {
      if (token[0] == 'x') {
        if (token.size() % 2 == 0) {
          std::cerr << argv[1] << ": odd number of hex digits in " << token << "\n";
          return 1;
        }
        for (std::size_t i = 1; i + 1 < token.size(); i += 2) {
          bytes.push_back(static_cast<std::uint8_t>(std::stoul(token.substr(i, 2), nullptr, 16)));
        }
      } else {
        const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::stol(token)));
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(value >> shift));
      }
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
