#pragma once
// Repeating a text (the rows of the log's title frames), joining texts (the
// alternatives of a search's expressions, the lists the terminal shows) and
// inserting a line into a text (the log's summary).

#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObjCRuntime.h"

namespace NSStringSWUtils {

// The text count times over; the empty text for 0.
std::string repeated(std::string_view text, NSUInteger count);

// The texts with the separator between them. The separator goes only after
// something: empty texts at the start add nothing, so that no expression
// begins with an empty alternative.
std::string joined(const std::vector<std::string>& texts, std::string_view separator);

// Two runs of decimal digits compared by their value, however long they are:
// leading zeros are skipped, then the longer run is the larger, then the
// first differing digit decides. Never converted to a fixed-size number, so
// a hundred-digit component from a server cannot overflow. An empty run
// reads 0. Answers -1, 0 or 1.
int compareDigitStrings(std::string_view left, std::string_view right);

// Compares texts as the platform's numeric search does (its comparison
// option 64): runs of decimal digits by their value as above, every other
// byte by its code; when one text runs out first it is the smaller.
// Answers -1, 0 or 1.
int compareNumerically(std::string_view left, std::string_view right);

}  // namespace NSStringSWUtils

namespace NSMutableStringSWUtils {

// Inserts line and "\n" before the line with index lineIndex of text, or at
// its end when the text has fewer line breaks. Every character of the
// platform's newline set is one line break (so CR LF counts as two).
// Bytes that are not UTF-8 are kept as they are and never count as breaks.
void insertLine(std::string& text, std::string_view line, NSUInteger lineIndex);

}  // namespace NSMutableStringSWUtils
