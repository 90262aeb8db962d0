#include "App/SWArgvParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace {

void writeError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

[[noreturn]] void usage(const char* program, const char* option) {
    writeError(fmt::format(
        "{}: illegal option {}\nusage: {} [-clean [-respring | -autorespring] | -cli | -respring | "
        "-restore-togglable-items]\n",
        program, option, program));
    std::exit(1);
}

}  // namespace

void SWArgvParser::parseArgumentVector(char* argv[], int argc) {
    if (argc <= 1) return;
    const char* program = argv[0] ? argv[0] : "";
    const char* option = argv[1] ? argv[1] : "";
    static const char* const known[] = {"-printsettings", "-clean", "-cli", "-respring", "-restore-togglable-items"};
    for (const char* name : known) {
        if (std::strcmp(option, name) == 0) {
            // The options are filled in as the services they use are built.
            writeError(fmt::format("{}: the option {} is not available in this build yet\n", program, option));
            std::exit(1);
        }
    }
    usage(program, option);
}
