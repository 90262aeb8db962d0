#pragma once
// The reader of the binary property-list form ("bplist00"). Property lists
// come from files that other users write (the installation cache, container
// metadata, bundles' Info.plist), so it trusts nothing in them: every offset,
// count and reference is checked against the file, cycles are refused, and
// so are lists that expand far beyond their own size through shared objects:
// every copy of a shared object is charged against a budget of a multiple of
// the file's size (the bytes of each text, data and key, each value and
// dictionary entry) and never more than a fixed ceiling (64 MiB), so the
// memory and time of a read grow with the file's size alone and are bounded
// whatever its size. Nesting deeper than PlistValue::kMaximumDepth is refused, and
// so is anything that could not be written back as it was read (texts that are not
// UTF-8 or hold a NUL, dates outside the writer's range, dictionary keys that
// are not texts, identifiers and sets).

#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

namespace SWBinaryPropertyList {

bool isBinary(const std::string& bytes);
// The value, or nullopt for anything that is not a complete, sound list.
std::optional<PlistValue> parse(const std::string& bytes);

}  // namespace SWBinaryPropertyList
