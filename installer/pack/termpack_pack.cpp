// termpack_pack, a tool of the build: makes the program archive "termpack" from the unpacking
// program and the program files.
//   termpack_pack OUTPUT STUB [--keep] NAME=PATH ...
// Each member keeps the permission bits of its file; "--keep" marks the next member as a file of
// the user's, which unpacking never replaces. A missing file or a name that the unpacker would
// refuse stops the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "installer/termpack.h"
#include "platform/host_files.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: termpack_pack OUTPUT STUB [--keep] NAME=PATH ...\n");
    return 2;
  }
  std::string stub;
  std::string problem;
  if (!host_read_file(argv[2], stub, problem)) {
    std::fprintf(stderr, "termpack_pack: %s: %s\n", argv[2], problem.c_str());
    return 1;
  }
  std::vector<TermpackMember> members;
  bool keep_next = false;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--keep") {
      keep_next = true;
      continue;
    }
    const size_t equals = argument.find('=');
    TermpackMember member;
    member.keep_existing = keep_next;
    keep_next = false;
    member.name = argument.substr(0, equals);
    const std::string path = equals == std::string::npos ? argument : argument.substr(equals + 1);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!termpack_valid_name(member.name) || error ||
        !host_read_file(path, member.bytes, problem)) {
      std::fprintf(stderr, "termpack_pack: cannot take %s\n", argument.c_str());
      return 1;
    }
    member.mode = static_cast<unsigned>(status.permissions()) & 0777;
    members.push_back(std::move(member));
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << termpack_attach(stub, termpack_archive(members));
  out.close();
  std::error_code error;
  std::filesystem::permissions(argv[1], std::filesystem::perms(0755), error);
  if (!out || error) {
    std::fprintf(stderr, "termpack_pack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
