// mod_writer: turns a text score into a MOD module (docs/score-format.md describes scores).
//
//   mod_writer SCORE OUT [--format mk|flt4|flt8|6chn|8chn|st15]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/score.h"

// The whole score is read and converted in memory before OUT is opened, so a score with a fault
// leaves an existing OUT untouched. Exit code 2 means bad usage, 1 a failed read, conversion or
// write.
int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--format")) {
    std::fprintf(stderr, "usage: mod_writer SCORE OUT [--format mk|flt4|flt8|6chn|8chn|st15]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "mod_writer: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  vz::ScoreFault fault;
  // argc is 3 or 5 here, so argv[4] is read only after a checked --format.
  const auto module = vz::ModuleFromScore(text.str(), argc == 5 ? argv[4] : "", &fault);
  if (!module) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], fault.line, fault.message.c_str());
    return 1;
  }
  // Binary mode keeps a module byte of 10 from becoming CR LF on Windows.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(module->data(), static_cast<std::streamsize>(module->size()));
  if (!out) {
    std::fprintf(stderr, "mod_writer: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
