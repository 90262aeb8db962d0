#include "DeviceTools.h"

#include <unistd.h>

#include <fmt/format.h>

#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"

namespace {

// Shared by every stand-in. A call is logged as length-prefixed fields
// ("5:hello") followed by a line break, so arguments holding blanks, tabs or
// line breaks come back exactly. dash counts ${#a} in bytes.
const char* kCommon = R"SH(
log_file=/private/var/log/device-tools.log
state=/private/var/db/device-tools
record() {
  for a in "$@"; do printf '%d:%s' "${#a}" "$a"; done >> "$log_file"
  printf '\n' >> "$log_file"
}
# A test scripts an answer by leaving files in the state folder:
#   TOOL.out   printed on standard output
#   TOOL.status   the exit status
#   TOOL.hold   while it exists, the tool does not finish
finish() {
  tool="$1"
  while [ -e "$state/$tool.hold" ]; do sleep 0.02; done
  [ -f "$state/$tool.out" ] && cat "$state/$tool.out"
  if [ -f "$state/$tool.status" ]; then exit "$(cat "$state/$tool.status")"; fi
  exit 0
}
)SH";

struct Tool {
    const char* name;
    const char* body;  // runs after the call was recorded
};

const Tool kTools[] = {
    {"launchctl", R"SH(
case "$1" in
  print-disabled)
    if [ -f "$state/launchctl.disabled" ]; then cat "$state/launchctl.disabled"
    else printf 'disabled services = {\n}\nlogin item associations = {\n}\n'; fi ;;
esac
finish launchctl
)SH"},
    {"uicache", R"SH(
if [ "$1" = "-h" ] && [ ! -f "$state/uicache.out" ]; then
  printf 'usage: uicache [-a|--all] [-p|--path PATH] [-r|--respring]\n'
fi
finish uicache
)SH"},
    {"sbreload", "finish sbreload\n"},
    {"reboot", "finish reboot\n"},
    {"su", "finish su\n"},
    {"apt-get", R"SH(
if [ ! -f "$state/apt-get.out" ]; then
  case "$*" in
    *autoremove*) printf 'Reading package lists...\nBuilding dependency tree...\n0 upgraded, 0 newly installed, 0 to remove and 0 not upgraded.\n' ;;
  esac
fi
finish apt-get
)SH"},
    // dpkg: queries go to the real tool, which reads the device's database;
    // purging a package that left only its configuration drops its record
    // from the status file, as the real tool would, without running scripts.
    {"dpkg", R"SH(
case "$1" in
  -P|--purge)
    shift
    for p in "$@"; do
      awk -v pkg="$p" 'BEGIN{RS=""; ORS="\n\n"} $0 !~ ("(^|\n)Package: " pkg "(\n|$)")' \
        /var/lib/dpkg/status > /var/lib/dpkg/status.new && mv /var/lib/dpkg/status.new /var/lib/dpkg/status
      rm -f "/var/lib/dpkg/info/$p".*
    done
    finish dpkg ;;
  --clear-avail|--forget-old-unavail) finish dpkg ;;
  *) exec /usr/bin/dpkg "$@" ;;
esac
)SH"},
};

}  // namespace

bool installDeviceTools(const DeviceImage& image) {
    if (!image.makeDirectory(kDeviceToolStateDir)) return false;
    for (const auto& tool : kTools) {
        std::string script =
            fmt::format("#!/bin/sh\n# Device stand-in for {}.\n{}record {} \"$@\"\n{}", tool.name, kCommon, tool.name, tool.body);
        if (!image.writeFile(fmt::format("/bin/{}", tool.name), script, 0755)) return false;
    }
    return true;
}

std::vector<DeviceToolCall> readDeviceToolCalls(const DeviceImage& image) {
    std::vector<DeviceToolCall> calls;
    auto bytes = NSFileManager::contentsAtPath(image.hostPath(kDeviceToolLogPath));
    if (!bytes) return calls;
    const std::string& text = *bytes;
    size_t pos = 0;
    DeviceToolCall current;
    while (pos < text.size()) {
        if (text[pos] == '\n') {
            calls.push_back(std::move(current));
            current.clear();
            ++pos;
            continue;
        }
        size_t colon = text.find(':', pos);
        if (colon == std::string::npos) break;
        size_t length = std::stoul(text.substr(pos, colon - pos));
        current.push_back(text.substr(colon + 1, length));
        pos = colon + 1 + length;
    }
    return calls;
}

void clearDeviceToolCalls(const DeviceImage& image) { ::truncate(image.hostPath(kDeviceToolLogPath).c_str(), 0); }
