/*
 * Folds both texts into ICU UTF-16 strings and compares or searches those: the diacritic option
 * decomposes to NFD and drops nonspacing marks, then the case option applies default case folding.
 * compare, sortKey and contains all go through the same folding, so their answers agree; sortKey
 * skips ICU for text that is all ASCII.
 */
#include "Foundation/NSStringCompare.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

// Marks are dropped before case folding, e.g. "É" becomes "E" plus U+0301, then "E", then "e".
// When the NFD instance or normalization fails, the text keeps its marks.
icu::UnicodeString folded(const std::string& text, unsigned options) {
    icu::UnicodeString result = icu::UnicodeString::fromUTF8(text);
    if (options & NSStringCompare::DiacriticInsensitive) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(result, status);
            if (U_SUCCESS(status)) {
                // The nonspacing marks (category Mn), asked of each
                // character: a set of them costs ICU a walk over the whole
                // of Unicode (some 1.5 M instructions, which the first
                // frame paid for).
                icu::UnicodeString stripped;
                for (int32_t i = 0; i < decomposed.length();) {
                    UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
                    i += U16_LENGTH(c);
                }
                result = stripped;
            }
        }
    }
    if (options & NSStringCompare::CaseInsensitive) result.foldCase(U_FOLD_CASE_DEFAULT);
    return result;
}

}  // namespace

namespace NSStringCompare {

int compare(const std::string& a, const std::string& b, unsigned options) {
    // UnicodeString::compare orders by code units; its sign is reduced to -1, 0 or 1.
    int8_t order = folded(a, options).compare(folded(b, options));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::u16string sortKey(const std::string& text, unsigned options) {
    // ASCII folds to itself, lower-cased, and carries no marks.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Each ASCII byte equals its UTF-16 code unit, so copying byte by byte gives the same key
        // that folding would, and only A to Z need lowering.
        std::u16string key(text.begin(), text.end());
        if (options & CaseInsensitive)
            for (char16_t& c : key)
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return key;
    }
    icu::UnicodeString key = folded(text, options);
    // The key is copied out of the UnicodeString's buffer, which the std::u16string does not
    // share.
    return std::u16string(reinterpret_cast<const char16_t*>(key.getBuffer()), static_cast<size_t>(key.length()));
}

bool contains(const std::string& text, const std::string& other, unsigned options) {
    if (other.empty()) return false;
    icu::UnicodeString needle = folded(other, options);
    // Folding can empty a needle, e.g. only combining marks with the diacritic option; that is
    // treated like an empty other and never found.
    if (needle.isEmpty()) return false;
    return folded(text, options).indexOf(needle) >= 0;
}

}  // namespace NSStringCompare
