#include "Foundation/NSRegularExpression.h"

#include <chrono>

#include <fmt/format.h>
#include <unicode/regex.h>
#include <unicode/ustring.h>

#include "Foundation/NSString.h"

namespace {

// The text as ICU reads it: UTF-16, each invalid UTF-8 byte as U+FFFD, so
// that positions agree with NSString::length.
std::u16string utf16(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) return {};
    // Never more units than bytes.
    std::u16string units(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    units.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return units;
}

uint32_t icuFlags(NSRegularExpressionOptions options) {
    uint32_t flags = 0;
    if (options & NSRegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & NSRegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & NSRegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & NSRegularExpressionUseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & NSRegularExpressionUseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

NSError patternError(const std::string& pattern, std::string description) {
    return NSError(NSCocoaErrorDomain, NSFormattingError,
                   {{NSInvalidValueKey, pattern}, {NSLocalizedDescriptionKey, std::move(description)}});
}

using Clock = std::chrono::steady_clock;

// ICU calls this every few thousand steps of its matching engine, inside a
// single match attempt as well as between them.
UBool withinDeadline(const void* context, int32_t) {
    return Clock::now() < *static_cast<const Clock::time_point*>(context);
}

}  // namespace

NSRegularExpression::NSRegularExpression(std::string pattern, NSRegularExpressionOptions options,
                                         std::unique_ptr<icu::RegexPattern> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}

NSRegularExpression::~NSRegularExpression() = default;

std::unique_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(
    const std::string& pattern, NSRegularExpressionOptions options, std::optional<NSError>* error) {
    const std::u16string units = utf16(pattern);
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(units.data(), static_cast<int32_t>(units.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        NSErrorAssign(error, patternError(pattern, fmt::format("The value \u201c{}\u201d is invalid.", pattern)));
        return nullptr;
    }
    return std::unique_ptr<NSRegularExpression>(new NSRegularExpression(pattern, options, std::move(compiled)));
}

std::optional<std::vector<NSRange>> NSRegularExpression::matchRangesInString(std::string_view text, double timeLimit,
                                                                             std::optional<NSError>* error) const {
    auto timedOut = [&] {
        NSErrorAssign(error, patternError(pattern_, fmt::format("Searching for \u201c{}\u201d took too long.", pattern_)));
        return std::nullopt;
    };
    auto failed = [&] {
        NSErrorAssign(error, patternError(pattern_, fmt::format("Searching for \u201c{}\u201d failed.", pattern_)));
        return std::nullopt;
    };
    if (text.size() > static_cast<size_t>(INT32_MAX)) return failed();
    const std::u16string units = utf16(text);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(status));
    if (U_FAILURE(status) || !matcher) return failed();
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeLimit > 0 ? timeLimit : 0));
    const Clock::time_point deadline = Clock::now() + limit;
    // Read in place: the matcher does not copy its input.
    const icu::UnicodeString input(false, units.data(), static_cast<int32_t>(units.size()));
    matcher->reset(input);
    matcher->setMatchCallback(withinDeadline, &deadline, status);
    if (U_FAILURE(status)) return failed();

    std::vector<NSRange> ranges;
    while (matcher->find(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status) || start < 0 || end < start) return failed();
        ranges.push_back(NSMakeRange(static_cast<NSUInteger>(start), static_cast<NSUInteger>(end - start)));
        // A pattern matching nearly everywhere makes many quick matches,
        // each within the engine's own checks: the deadline holds for the
        // whole search.
        if ((ranges.size() & 0xFF) == 0 && Clock::now() >= deadline) return timedOut();
    }
    // Stopped by the deadline, or the engine's backtracking stack ran out:
    // either way there is no complete list of matches.
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT) return timedOut();
    if (U_FAILURE(status)) return failed();
    return ranges;
}

std::string NSRegularExpression::escapedPatternForString(const std::string& text) {
    // "]" needs none: with every "[" escaped it can never close a bracket.
    static const std::string special = "\\*?+[(){}^$|./";
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (char c : text) {
        if (special.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}
