#pragma once
// The lexical layer of the old text form, shared by string tables
// (NSStringsFile) and text property lists (PlistTextForm): decoding the
// bytes, white space and comments with line counting, and the two kinds of
// strings, quoted ("with \"escapes\"") and bare (word-like: letters, digits
// and "_$+/:.-").
//
// Nothing here is lenient: a scanner that fails keeps a reason, and its
// parser gives up on the whole file with "line N: reason".

#include <cstddef>
#include <optional>
#include <string>

class PlistTextScanner {
public:
    // The file as UTF-8 text: UTF-8 (with or without its byte-order mark) or
    // UTF-16 with a byte-order mark. nullopt, with the reason in error, for
    // bytes that are no text in one of these.
    static std::optional<std::string> decode(const std::string& bytes, std::string& error);

    // Scans decoded text, which must outlive the scanner; subject names the
    // whole in reasons ("unexpected end of the table").
    PlistTextScanner(const std::string& text, const char* subject) : text_(text), subject_(subject) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // The next byte, or NUL at the end.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void advance() { ++pos_; }
    size_t line() const { return line_; }

    // Skips white space and comments ("// ..." and "/* ... */"); false (with a
    // reason) for a comment that never ends.
    bool skipSpaceAndComments();

    // Whether a string (quoted or bare) starts here.
    bool atString() const;
    // A quoted or bare string; nullopt (with a reason) when none starts here
    // or a quoted one is damaged.
    std::optional<std::string> string();

    // Records why scanning or parsing stopped.
    void setReason(std::string reason) { reason_ = std::move(reason); }
    // The reason for an unexpected character here (or the end of the text).
    void setUnexpected();
    // "line N: reason" into error; answers nullopt for the caller to pass on.
    std::nullopt_t fail(std::string& error) const;

private:
    static bool isWordCharacter(char c);
    std::optional<std::string> quoted();
    std::optional<unsigned> hexUnit();

    const std::string& text_;
    const char* subject_;
    size_t pos_ = 0;
    size_t line_ = 1;
    std::string reason_;
};
