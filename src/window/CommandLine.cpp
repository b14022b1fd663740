/*
 * Picks the program's own options out of the arguments, passing over the rest, and supplies the
 * usage text.
 */
#include "window/CommandLine.h"

#include <string_view>

namespace bw {

TCommandLine ReadCommandLine(int argc, const char* const* argv) {
  TCommandLine line;
  constexpr std::string_view caOption = "--ca-file";
  // Starts past the program's name and stops at the first error; a repeated --ca-file replaces the
  // earlier one.
  for (int i = 1; i < argc && line.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    std::string_view file;
    if (arg == caOption) {
      // With no argument left `file` stays empty, which is reported below.
      if (i + 1 < argc) file = argv[++i];
    } else if (arg.starts_with(caOption) && arg.substr(caOption.size()).starts_with('=')) {
      // For "--ca-file=a.pem" the option is 9 characters long, so the name starts at 10, past the
      // equals sign: "a.pem".
      file = arg.substr(caOption.size() + 1);
    } else {
      continue;
    }
    // An empty name would quietly trust nothing more: said, not taken.
    if (file.empty()) line.error = "--ca-file needs a file";
    line.caFile = file;
  }
  return line;
}

const char* UsageText() {
  return "usage: bidwarden [--ca-file FILE] [Qt options]\n"
         "  --ca-file FILE  trust the certificate authority in FILE (PEM) for this run,\n"
         "                  besides the system's certificate store (a local stand-in of\n"
         "                  the service, such as bidwarden-sim --ca-out FILE)\n"
         "  -h, --help      show this text\n";
}

}  // namespace bw
