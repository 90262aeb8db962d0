#include "Foundation/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <fstream>
#include <memory>
#include <sstream>

#include "Foundation/BinaryPropertyList.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistTextForm.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/XMLPropertyList.h"

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// A node for an integer above the signed range. The library's constructor
// keeps only signed values; its XML reader marks larger ones as unsigned,
// which both of its writers then keep.
plist_t unsignedNode(uint64_t value) {
    std::string xml = "<plist><integer>" + std::to_string(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node ? node : plist_new_uint(value);
}

plist_t toNode(const PlistValue& value) {
    switch (value.type()) {
        case PlistValue::Type::Boolean: return plist_new_bool(value.booleanValue() ? 1 : 0);
        case PlistValue::Type::Integer:
            if (value.isUnsignedInteger()) return unsignedNode(value.unsignedIntegerValue());
            return plist_new_uint(static_cast<uint64_t>(value.integerValue()));
        case PlistValue::Type::Real: return plist_new_real(value.realValue());
        case PlistValue::Type::String: return plist_new_string(value.stringValue().c_str());
        case PlistValue::Type::Data: {
            const auto& data = value.dataValue();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case PlistValue::Type::Date: {
            // To the nearest microsecond, as the binary reader rounds.
            double seconds = value.dateValue().secondsSince2001;
            double whole = std::floor(seconds);
            double micros = std::round((seconds - whole) * 1e6);
            if (micros >= 1e6) {
                whole += 1;
                micros = 0;
            }
            return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(micros));
        }
        case PlistValue::Type::Array: {
            plist_t array = plist_new_array();
            for (const auto& item : value.arrayValue()) plist_array_append_item(array, toNode(item));
            return array;
        }
        case PlistValue::Type::Dictionary: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : value.dictionaryValue()) plist_dict_set_item(dict, key.c_str(), toNode(item));
            return dict;
        }
    }
    return plist_new_dict();
}

}  // namespace

PlistValue::PlistValue(uint64_t value) {
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        storage_ = Unsigned{value};
    } else {
        storage_ = static_cast<int64_t>(value);
    }
}

int64_t PlistValue::integerValue() const {
    if (isUnsignedInteger()) return static_cast<int64_t>(std::get<Unsigned>(storage_).value);
    return std::get<int64_t>(storage_);
}

uint64_t PlistValue::unsignedIntegerValue() const {
    if (isUnsignedInteger()) return std::get<Unsigned>(storage_).value;
    return static_cast<uint64_t>(std::get<int64_t>(storage_));
}

std::optional<double> PlistValue::numberValue() const {
    switch (type()) {
        case Type::Boolean: return booleanValue() ? 1.0 : 0.0;
        case Type::Integer:
            if (isUnsignedInteger()) return static_cast<double>(unsignedIntegerValue());
            return static_cast<double>(integerValue());
        case Type::Real: return realValue();
        default: return std::nullopt;
    }
}

const PlistValue* PlistValue::objectForKey(const std::string& key) const {
    if (!isDictionary()) return nullptr;
    const auto& dict = dictionaryValue();
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::optional<std::string> PlistValue::stringForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    if (!value || !value->isString()) return std::nullopt;
    return value->stringValue();
}

namespace {

// Whether the bytes start like an XML document (after a UTF-8 byte-order
// mark and white space). Anything else that is not binary is the text form,
// whose only value that starts with "<" is data ("<0fbd>").
bool looksLikeXML(const std::string& bytes) {
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return bytes.compare(i, 5, "<?xml") == 0 || bytes.compare(i, 2, "<!") == 0 || bytes.compare(i, 6, "<plist") == 0;
}

}  // namespace

std::optional<PlistValue> PlistValue::parse(const std::string& bytes, std::string* error) {
    std::string reason;
    std::optional<PlistValue> value;
    if (bytes.empty()) {
        reason = "empty";
    } else if (bytes.size() > UINT32_MAX) {
        reason = "too large";
    } else if (SWBinaryPropertyList::isBinary(bytes)) {
        // The binary form has a reader of its own: the library's stops the
        // process on some malformed lists (a dictionary key holding a NUL).
        value = SWBinaryPropertyList::parse(bytes);
        if (!value) reason = "damaged binary property list";
    } else if (looksLikeXML(bytes)) {
        value = SWXMLPropertyList::parse(bytes, reason);
    } else {
        value = PlistTextForm::parse(bytes, reason);
    }
    if (!value && error) *error = std::move(reason);
    return value;
}

bool PlistValue::isWritable() const {
    auto isText = [](const std::string& text) {
        return text.find('\0') == std::string::npos && NSString::isValidUTF8(text);
    };
    switch (type()) {
        case Type::String: return isText(stringValue());
        case Type::Array:
            return std::all_of(arrayValue().begin(), arrayValue().end(),
                               [](const PlistValue& item) { return item.isWritable(); });
        case Type::Dictionary:
            return std::all_of(dictionaryValue().begin(), dictionaryValue().end(),
                               [&](const auto& entry) { return isText(entry.first) && entry.second.isWritable(); });
        default: return true;
    }
}

std::string PlistValue::serialize(Format format) const {
    // The writer would encode other bytes its own way (an overlong sequence
    // as another character, a NUL as the text's end): never written.
    if (!isWritable()) return {};
    PlistHandle node(toNode(*this));
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary) {
        plist_to_bin(node.get(), &out, &length);
    } else {
        plist_to_xml(node.get(), &out, &length);
    }
    std::string result(out ? out : "", out ? length : 0);
    free(out);
    return result;
}

std::optional<PlistValue> PlistValue::readFile(const std::string& path, std::string* error, SWFileKind kind) {
    auto bytes = SWReadRegularFile(path, kind);
    if (!bytes) {
        if (error) *error = "missing, unreadable, not a file or too large";
        return std::nullopt;
    }
    return parse(*bytes, error);
}

bool PlistValue::writeFile(const std::string& path, Format format) const {
    std::string bytes = serialize(format);
    if (bytes.empty()) return false;
    return NSFileManager::writeAtomically(path, bytes, 0644, [](int fd) {
        auto written = SWReadOpenRegularFile(fd, kMaximumFileBytes);
        return written && parse(*written).has_value();
    });
}
