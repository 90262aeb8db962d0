#pragma once
// Sets of Unicode characters (code points), on ICU's UnicodeSet. The
// predefined sets are the platform's own:
// - white space: general category Zs and the tab (U+0009);
// - newlines: U+000A to U+000D, U+0085, U+2028 and U+2029;
// - white space and newlines: general category Z, U+0009 to U+000D and U+0085;
// - the URL component sets: the ASCII characters that may stand unescaped in
//   that component.
// A set is immutable once made and may be shared between threads.

#include <memory>
#include <string_view>

#include <unicode/uniset.h>

class NSCharacterSet {
public:
    static const NSCharacterSet& whitespaceCharacterSet();
    static const NSCharacterSet& newlineCharacterSet();
    static const NSCharacterSet& whitespaceAndNewlineCharacterSet();
    static const NSCharacterSet& URLHostAllowedCharacterSet();
    static const NSCharacterSet& URLPathAllowedCharacterSet();
    static const NSCharacterSet& URLQueryAllowedCharacterSet();

    // The characters of a UTF-8 text (invalid bytes contribute nothing).
    static NSCharacterSet characterSetWithCharactersInString(std::string_view characters);

    // Takes a code point, so characters outside the basic plane are members
    // as a whole (the platform's longCharacterIsMember:).
    bool characterIsMember(char32_t character) const;

    // Members of either set.
    NSCharacterSet setByFormingUnionWithCharacterSet(const NSCharacterSet& other) const;

    const icu::UnicodeSet& unicodeSet() const { return *set_; }

private:
    explicit NSCharacterSet(icu::UnicodeSet set);
    std::shared_ptr<const icu::UnicodeSet> set_;
};
