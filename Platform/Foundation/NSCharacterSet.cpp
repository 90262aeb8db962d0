#include "Foundation/NSCharacterSet.h"

#include <stdexcept>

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

constexpr const char* kAlphaNumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

NSCharacterSet::NSCharacterSet(icu::UnicodeSet set) {
    set.freeze();
    set_ = std::make_shared<const icu::UnicodeSet>(std::move(set));
}

const NSCharacterSet& NSCharacterSet::whitespaceCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(fromPattern("[\\p{Zs}\\u0009]"));
    return *set;
}

const NSCharacterSet& NSCharacterSet::newlineCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(fromPattern("[\\u000A-\\u000D\\u0085\\u2028\\u2029]"));
    return *set;
}

const NSCharacterSet& NSCharacterSet::whitespaceAndNewlineCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(fromPattern("[\\p{Z}\\u0009-\\u000D\\u0085]"));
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
