#pragma once
// What the command line asks of a run. The program takes one option of its
// own besides --help; everything else is Qt's (-platform, -style...).
#include <string>

namespace bw {

struct TCommandLine {
  std::string caFile;  // --ca-file FILE: one more certificate authority to trust, this run only
  bool help = false;   // --help, -h
  std::string error;   // not understood: shown with the usage, and the run ends
};

TCommandLine ReadCommandLine(int argc, const char* const* argv);

// The --help text, ending with a newline.
const char* UsageText();

}  // namespace bw
