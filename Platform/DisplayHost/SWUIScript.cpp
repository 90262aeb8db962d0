/*
 * Turns a script's text into steps, or into the first line that cannot be read. SWUIScriptParse
 * splits the text at line breaks, drops a trailing carriage return, refuses overlong lines and
 * control characters, and skips blank and comment lines. It hands each remaining body to one
 * LineParser, which matches the first word against kSteps and reads that step's arguments into a
 * fresh SWUIScriptStep. Text arguments go through LineParser::text, which handles the "~" and "@"
 * marks, quoting and, for wait-for, a trailing number of seconds; "@" keys are looked up through
 * the caller's localizer. A failure clears the steps, so a result holds steps or an error.
 */
#include "DisplayHost/SWUIScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>

#include "Foundation/SWFileRead.h"

namespace {

using Kind = SWUIScriptStep::Kind;

// Pairs a step's first word with its kind; two words may share a kind, as "tap-switch" does with
// "tap-accessory".
struct StepName {
    const char* name;
    Kind kind;
};

// LineParser::parse compares the first word against each entry exactly and case-sensitively; a
// word not in the table is "no such step".
constexpr StepName kSteps[] = {
    {"screenshot", Kind::Screenshot}, {"tap-tab", Kind::TapTab},   {"tap", Kind::Tap},
    {"tap-row", Kind::TapRow},        {"alert", Kind::Alert},      {"type", Kind::Type},
    {"swipe-delete", Kind::SwipeDelete}, {"rotate", Kind::Rotate}, {"wait", Kind::Wait},
    {"wait-for", Kind::WaitFor},      {"expect", Kind::Expect},    {"expect-not", Kind::ExpectNot},
    {"home", Kind::Home},             {"open-url", Kind::OpenURL}, {"shortcut", Kind::Shortcut},
    {"move-row", Kind::MoveRow},      {"tap-accessory", Kind::TapAccessory}, {"scroll", Kind::Scroll},
    {"tap-last-row", Kind::TapLastRow},
    {"pick", Kind::Pick},             {"tap-switch", Kind::TapAccessory},
    {"swipe-back", Kind::SwipeBack},
    {"memory-warning", Kind::MemoryWarning},
};

// Only space and tab count as blanks; SWUIScriptParse strips a carriage return before a line gets
// here and refuses other control characters.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts the comment: "#" at the start of a word, outside quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes a backslash skips the next character, so an escaped quote does not end the
        // quoted part: in `"a\"#b" #c` only "#c" is cut.
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        // A "#" inside a word stays: "a#b" is kept whole, while "a #b" becomes "a ".
        if (!quoted && c == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// Splits off the first blank-delimited word and leaves rest trimmed, so rest.empty() afterwards
// means nothing followed; both come out empty on a blank input.
std::string_view nextWord(std::string_view& rest) {
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

// Accepts only a whole word that is a finite number: "1.5" gives 1.5, while "1.5s", "" and "inf"
// give nullopt.
std::optional<double> number(std::string_view word) {
    if (word.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A quoted text at the start of rest; moves rest past it. False when the
// quote is not closed.
bool quotedText(std::string_view& rest, std::string& out) {
    // Starts past rest[0], which the caller has checked is the opening quote; a backslash keeps
    // the next character, except that "\n" becomes a line break, so "\"" gives a quote and "\\"
    // one backslash.
    for (size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
            rest = trim(rest.substr(i + 1));
            return true;
        }
        // A backslash as the last character has nothing to escape; it is appended as it stands,
        // and the loop ends with the quote unclosed.
        if (c == '\\' && i + 1 < rest.size()) {
            char n = rest[++i];
            out += n == 'n' ? '\n' : n;
            continue;
        }
        out += c;
    }
    return false;
}

// The first of two text arguments, with its "~" and "@" marks: a quoted
// text (up to its closing quote) or one word; moves rest past it. Empty
// when a quote is not closed.
std::string_view firstText(std::string_view& rest) {
    // The marks are only skipped, not removed: the piece keeps them and its quotes so
    // LineParser::text reads it as a whole argument. For `~"Milk 2" Bread` the piece is `~"Milk
    // 2"` and rest becomes "Bread".
    size_t i = 0;
    if (i < rest.size() && rest[i] == '~') ++i;
    if (i < rest.size() && rest[i] == '@') ++i;
    size_t end = rest.size();
    if (i < rest.size() && rest[i] == '"') {
        end = std::string_view::npos;
        for (size_t j = i + 1; j < rest.size(); ++j) {
            // An escaped character, quote included, never closes the text; end then points past
            // the closing quote, so the piece includes it.
            if (rest[j] == '\\') {
                ++j;
                continue;
            }
            if (rest[j] == '"') {
                end = j + 1;
                break;
            }
        }
        if (end == std::string_view::npos) return {};
    } else {
        end = i;
        while (end < rest.size() && !isBlank(rest[end])) ++end;
    }
    std::string_view piece = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return piece;
}

// Reads one line's body into a step, returning the reason text on failure and nullopt on success;
// it holds the caller's localizer by reference, so it must not outlive it.
class LineParser {
public:
    LineParser(const SWUIScriptLocalizer& localizer) : localizer_(localizer) {}

    std::optional<std::string> parse(std::string_view body, SWUIScriptStep& step) {
        std::string_view rest = body;
        std::string_view word = nextWord(rest);
        const StepName* found = nullptr;
        for (const auto& candidate : kSteps)
            if (word == candidate.name) found = &candidate;
        if (!found) return "no such step";
        step.kind = found->kind;
        // The cases that read words check that rest is empty afterwards, so an extra word is an
        // error rather than ignored.
        switch (step.kind) {
            case Kind::Rotate:
            case Kind::Home:
            case Kind::MemoryWarning:
            case Kind::SwipeBack:
                if (!rest.empty()) return std::string(word) + " takes no argument";
                return std::nullopt;
            case Kind::Screenshot: {
                std::string_view name = nextWord(rest);
                if (name.empty() || !rest.empty()) return "screenshot takes one name";
                // The name becomes a file name, so path separators and parent references are
                // refused; any "..", as in "a..b", counts.
                if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
                    return "a screenshot name holds no \"/\" and no \"..\"";
                if (name.size() > 200) return "the screenshot name is too long";
                step.name = name;
                return std::nullopt;
            }
            case Kind::TapTab: {
                std::string_view index = nextWord(rest);
                size_t value = 0;
                auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), value);
                // The whole word must be a decimal count of at most 64; "-1", "3x" and "" all
                // fail.
                if (index.empty() || ec != std::errc() || end != index.data() + index.size() || !rest.empty() ||
                    value > 64)
                    return "tap-tab takes a tab's index";
                step.index = value;
                return std::nullopt;
            }
            case Kind::Wait: {
                std::optional<double> seconds = number(nextWord(rest));
                if (!seconds || !rest.empty() || *seconds < 0 || *seconds > kSWUIScriptMaximumWait)
                    return "wait takes the seconds to wait";
                step.seconds = *seconds;
                return std::nullopt;
            }
            case Kind::Scroll: {
                std::optional<double> points = number(nextWord(rest));
                // Negative distances scroll up and are allowed, bounded by 100000 points either
                // way.
                if (!points || !rest.empty() || std::fabs(*points) > 100000) return "scroll takes the points to scroll";
                step.distance = *points;
                return std::nullopt;
            }
            case Kind::OpenURL: {
                std::string_view url = nextWord(rest);
                if (url.empty()) return "open-url takes a URL";
                step.name = url;
                // The optional second word is the source application; without it sourceApplication
                // stays empty, and a third word is refused.
                std::string_view source = nextWord(rest);
                if (!rest.empty()) return "open-url takes a URL and a source application";
                if (!source.empty()) step.sourceApplication = std::string(source);
                return std::nullopt;
            }
            case Kind::Shortcut: {
                std::string_view type = nextWord(rest);
                if (type.empty() || !rest.empty()) return "shortcut takes one type";
                step.name = type;
                return std::nullopt;
            }
            case Kind::WaitFor: {
                // The default is set first so it stands when no number trails the text; the bound
                // is checked afterwards because text() accepts any finite number, negative ones
                // included.
                step.seconds = kSWUIScriptDefaultWaitFor;
                if (auto error = text(rest, step.text, true, &step.seconds)) return error;
                if (step.seconds < 0 || step.seconds > kSWUIScriptMaximumWait) return "wait-for waits too long";
                return std::nullopt;
            }
            case Kind::MoveRow: {
                // Two texts: the first one word or quoted, the second the rest.
                std::string_view first = firstText(rest);
                // firstText also returns empty for an unclosed quote, which lands here. `move-row
                // Milk ~"Bread rolls"` gives the text "Milk" and the target "Bread rolls" with
                // contains set.
                if (first.empty() || rest.empty()) return "move-row takes the row to move and the row to move it onto";
                if (auto error = text(first, step.text, true, nullptr)) return error;
                return text(rest, step.target, true, nullptr);
            }
            // Every other kind takes one text; type reads it with forms off, so a leading "~" or
            // "@" is typed as it stands.
            default: return text(rest, step.text, step.kind != Kind::Type, nullptr);
        }
    }

private:
    // The text argument, with its "~" and "@" forms; seconds, when given,
    // takes a number that follows it.
    std::optional<std::string> text(std::string_view rest, SWUIScriptText& out, bool forms, double* seconds) {
        std::string value;
        if (rest.empty()) return "a text is missing";
        if (forms && rest.front() == '~') {
            out.contains = true;
            rest.remove_prefix(1);
        }
        bool key = forms && !rest.empty() && rest.front() == '@';
        if (key) rest.remove_prefix(1);
        // After a quoted text only a number of seconds may follow, and only when seconds is given:
        // `"Save changes" 10` gives the text and 10 seconds.
        if (!rest.empty() && rest.front() == '"') {
            if (!quotedText(rest, value)) return "a quote is not closed";
            if (!rest.empty()) {
                std::optional<double> n = seconds ? number(rest) : std::nullopt;
                if (!n) return "unexpected text after the quoted text";
                *seconds = *n;
            }
        } else {
            if (seconds) {
                // Unquoted, a last word that is a number becomes the seconds and is cut off: `Done
                // 5` waits 5 seconds for "Done", while `5` has no blank and is the text "5".
                size_t blank = rest.find_last_of(" \t");
                if (blank != std::string_view::npos)
                    if (std::optional<double> n = number(rest.substr(blank + 1))) {
                        *seconds = *n;
                        rest = trim(rest.substr(0, blank));
                    }
            }
            value = rest;
        }
        // The key is looked up after unquoting, so `@"Some key"` may hold blanks; an empty
        // localizer counts as finding no key.
        if (key) {
            std::optional<std::string> english = localizer_ ? localizer_(value) : std::nullopt;
            if (!english) return "no localization key \"" + value + "\"";
            value = *english;
        }
        // A quoted text or translation that comes out empty is refused as well.
        if (value.empty()) return "a text is missing";
        out.text = std::move(value);
        return std::nullopt;
    }

    const SWUIScriptLocalizer& localizer_;
};

// Tabs pass, and so do bytes of 0x80 and above, so UTF-8 text is kept.
bool hasControlCharacter(std::string_view line) {
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

}  // namespace

bool SWUIScriptText::matches(const std::string& viewText) const {
    // An empty view text never matches, even with contains set.
    if (viewText.empty()) return false;
    return contains ? viewText.find(text) != std::string::npos : viewText == text;
}

SWUIScriptParseResult SWUIScriptParse(const std::string& text, const SWUIScriptLocalizer& localizer) {
    SWUIScriptParseResult result;
    LineParser parser(localizer);
    // number counts every line from 1, blank and comment lines included, so steps and errors carry
    // the line as it stands in the file.
    size_t start = 0, number = 0;
    bool homeSeen = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break is still read; a text ending in a line break gets no
        // extra empty line, since start then equals the size.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The copy of the line is capped at kSWUIScriptMaximumLineBytes, which matters only for
        // the too-long line.
        auto fail = [&](std::string reason) {
            result.steps.clear();
            result.error = SWUIScriptError{number, std::string(line.substr(0, kSWUIScriptMaximumLineBytes)), std::move(reason)};
            return result;
        };
        if (line.size() > kSWUIScriptMaximumLineBytes) return fail("the line is too long");
        // Checked on the whole line, its comment included.
        if (hasControlCharacter(line)) return fail("the line holds a control character");
        std::string_view body = trim(withoutComment(line));
        if (body.empty()) continue;
        // Only lines holding a step count, so blank and comment lines after home are still
        // accepted.
        if (homeSeen) return fail("nothing follows home: the application has left the screen");
        SWUIScriptStep step{};
        step.line = number;
        // source keeps the comment; only surrounding blanks are trimmed.
        step.source = std::string(trim(line));
        if (auto reason = parser.parse(body, step)) return fail(*reason);
        homeSeen = step.kind == Kind::Home;
        result.steps.push_back(std::move(step));
    }
    return result;
}

std::optional<std::string> SWUIScriptRead(const std::string& path, std::string& reason) {
    std::optional<std::string> text = SWReadRegularFile(path, kSWUIScriptMaximumBytes);
    if (!text) {
        // errno is read at once, before anything else can change it; ENOENT gets its own reason
        // and every other failure the general one.
        int error = errno;
        reason = error == ENOENT ? "there is no such file" : "it is no regular file of at most 256 KiB that root may read";
    }
    return text;
}
