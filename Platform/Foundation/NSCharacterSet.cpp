#include "Foundation/NSCharacterSet.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include <unicode/unistr.h>

#include "Foundation/NSString.h"

namespace {

icu::UnicodeSet fromPattern(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status)) throw std::logic_error(std::string("bad character set pattern ") + pattern);
    return set;
}

icu::UnicodeSet fromCharacters(std::string_view characters) {
    icu::UnicodeSet set;
    NSString::enumerateCharacters(characters, [&](size_t, size_t, int32_t c) {
        if (c >= 0) set.add(c);
        return true;
    });
    return set;
}

// The space separators (general category Zs), listed: the same since Unicode
// 6.3, and the property itself costs ICU a walk over the whole of Unicode
// (some 1.5 M instructions, which the first frame paid for).
constexpr std::pair<UChar32, UChar32> kSpaceSeparators[] = {
    {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// The space separators and the given ranges.
icu::UnicodeSet spacesAnd(std::initializer_list<std::pair<UChar32, UChar32>> ranges) {
    icu::UnicodeSet set;
    for (const auto& [first, last] : kSpaceSeparators) set.add(first, last);
    for (const auto& [first, last] : ranges) set.add(first, last);
    return set;
}

constexpr const char* kAlphaNumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

NSCharacterSet::NSCharacterSet(icu::UnicodeSet set) {
    set.freeze();
    set_ = std::make_shared<const icu::UnicodeSet>(std::move(set));
}

const NSCharacterSet& NSCharacterSet::whitespaceCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(spacesAnd({{0x0009, 0x0009}}));
    return *set;
}

const NSCharacterSet& NSCharacterSet::newlineCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(fromPattern("[\\u000A-\\u000D\\u0085\\u2028\\u2029]"));
    return *set;
}

const NSCharacterSet& NSCharacterSet::whitespaceAndNewlineCharacterSet() {
    // With the line and paragraph separators (Zl, Zp): all of category Z.
    static const NSCharacterSet* set =
        new NSCharacterSet(spacesAnd({{0x0009, 0x000D}, {0x0085, 0x0085}, {0x2028, 0x2029}}));
    return *set;
}

const NSCharacterSet& NSCharacterSet::URLHostAllowedCharacterSet() {
    static const NSCharacterSet* set =
        new NSCharacterSet(fromCharacters(std::string(kAlphaNumeric) + "!$&'()*+,-.:;=[]_~"));
    return *set;
}

const NSCharacterSet& NSCharacterSet::URLPathAllowedCharacterSet() {
    static const NSCharacterSet* set =
        new NSCharacterSet(fromCharacters(std::string(kAlphaNumeric) + "!$&'()*+,-./:=@_~"));
    return *set;
}

const NSCharacterSet& NSCharacterSet::URLQueryAllowedCharacterSet() {
    static const NSCharacterSet* set =
        new NSCharacterSet(fromCharacters(std::string(kAlphaNumeric) + "!$&'()*+,-./:;=?@_~"));
    return *set;
}

NSCharacterSet NSCharacterSet::characterSetWithCharactersInString(std::string_view characters) {
    return NSCharacterSet(fromCharacters(characters));
}

bool NSCharacterSet::characterIsMember(char32_t character) const {
    return set_->contains(static_cast<UChar32>(character));
}

NSCharacterSet NSCharacterSet::setByFormingUnionWithCharacterSet(const NSCharacterSet& other) const {
    // A copy of a frozen set is frozen too; only a thawed clone can grow.
    std::unique_ptr<icu::UnicodeSet> set(set_->cloneAsThawed());
    set->addAll(*other.set_);
    return NSCharacterSet(std::move(*set));
}
