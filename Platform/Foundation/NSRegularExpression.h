#pragma once
// The platform's regular expressions, on ICU as on the device, so patterns
// mean the same. Match ranges count UTF-16 units of the searched text. A
// search runs against a time limit: a pattern that backtracks without end
// on a long text stops with an error instead of holding the caller.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

#include "Foundation/NSError.h"
#include "Foundation/NSRange.h"

// Option bits, by the platform's numbers.
using NSRegularExpressionOptions = NSUInteger;
inline constexpr NSRegularExpressionOptions NSRegularExpressionCaseInsensitive = 1 << 0;
inline constexpr NSRegularExpressionOptions NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1;
inline constexpr NSRegularExpressionOptions NSRegularExpressionIgnoreMetacharacters = 1 << 2;
inline constexpr NSRegularExpressionOptions NSRegularExpressionDotMatchesLineSeparators = 1 << 3;
inline constexpr NSRegularExpressionOptions NSRegularExpressionAnchorsMatchLines = 1 << 4;
inline constexpr NSRegularExpressionOptions NSRegularExpressionUseUnixLineSeparators = 1 << 5;
inline constexpr NSRegularExpressionOptions NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6;

// The error of a pattern that does not compile (the platform's formatting
// error) and of a search that ran out of time.
inline constexpr int64_t NSFormattingError = 2048;
inline constexpr const char* NSInvalidValueKey = "NSInvalidValue";

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

class NSRegularExpression {
public:
    // How long one search may take when the caller names no limit.
    static constexpr double kDefaultSearchTimeLimit = 2.0;

    // nullptr, with an error of NSCocoaErrorDomain / NSFormattingError
    // naming the pattern, when it does not compile.
    static std::unique_ptr<NSRegularExpression> regularExpressionWithPattern(const std::string& pattern,
                                                                             NSRegularExpressionOptions options,
                                                                             std::optional<NSError>* error);
    ~NSRegularExpression();
    NSRegularExpression(const NSRegularExpression&) = delete;
    NSRegularExpression& operator=(const NSRegularExpression&) = delete;

    const std::string& pattern() const { return pattern_; }
    NSRegularExpressionOptions options() const { return options_; }

    // The whole range of every match in the text, in order (after an empty
    // match the search goes on one character later). nullopt, with an
    // error of the same kind as a pattern that does not compile, when the
    // search takes longer than timeLimit seconds. Safe to call from several
    // threads at once.
    std::optional<std::vector<NSRange>> matchRangesInString(std::string_view text, double timeLimit,
                                                            std::optional<NSError>* error) const;
    std::optional<std::vector<NSRange>> matchRangesInString(std::string_view text) const {
        return matchRangesInString(text, kDefaultSearchTimeLimit, nullptr);
    }

    // A backslash before every character with a meaning in regular
    // expressions ("\ * ? + [ ( ) { } ^ $ | . /"). The result matches the
    // text literally in ICU's patterns, in an extended regular expression
    // and in a shell-style name pattern alike.
    static std::string escapedPatternForString(const std::string& text);

private:
    NSRegularExpression(std::string pattern, NSRegularExpressionOptions options,
                        std::unique_ptr<icu::RegexPattern> compiled);

    std::string pattern_;
    NSRegularExpressionOptions options_;
    std::unique_ptr<icu::RegexPattern> compiled_;  // shared by searches: each makes its own matcher
};
