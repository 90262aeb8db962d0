#include "Foundation/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "Foundation/BinaryPropertyList.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistTextForm.h"
#include "Foundation/SWFileRead.h"

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

std::optional<PlistValue> fromNode(plist_t node, int depth) {
    if (!node || depth > 512) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PlistValue(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return PlistValue(static_cast<int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PlistValue(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            std::string value(text ? text : "", text ? length : 0);
            // Texts are UTF-8 without NUL characters: that is what every
            // reader here expects and what writing the value keeps. A list
            // holding other bytes in a text is malformed, and refused whole
            // rather than kept in a form that cannot be written back (or,
            // cut at a NUL, would name a wider path).
            if (value.find('\0') != std::string::npos || !NSString::isValidUTF8(value)) return std::nullopt;
            return PlistValue(std::move(value));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            PlistValue::Data data(bytes, bytes + (bytes ? length : 0));
            free(bytes);
            return PlistValue(std::move(data));
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return PlistValue(PlistValue::Date{sec + usec / 1e6});
        }
        case PLIST_ARRAY: {
            PlistValue::Array array;
            uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto item = fromNode(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                array.push_back(std::move(*item));
            }
            return PlistValue(std::move(array));
        }
        case PLIST_DICT: {
            PlistValue::Dictionary dict;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            if (!iter) return PlistValue(std::move(dict));
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (!value) {
                    free(key);
                    break;
                }
                auto item = fromNode(value, depth + 1);
                std::string keyText = key ? key : "";
                free(key);
                if (!item || !NSString::isValidUTF8(keyText)) {
                    free(iter);
                    return std::nullopt;
                }
                dict.insert_or_assign(std::move(keyText), std::move(*item));
            }
            free(iter);
            return PlistValue(std::move(dict));
        }
        default:
            return std::nullopt;
    }
}

plist_t toNode(const PlistValue& value) {
    switch (value.type()) {
        case PlistValue::Type::Boolean: return plist_new_bool(value.booleanValue() ? 1 : 0);
        case PlistValue::Type::Integer: return plist_new_uint(static_cast<uint64_t>(value.integerValue()));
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

std::optional<double> PlistValue::numberValue() const {
    switch (type()) {
        case Type::Boolean: return booleanValue() ? 1.0 : 0.0;
        case Type::Integer: return static_cast<double>(integerValue());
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
        // The XML reader does not know the byte-order mark.
        size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        plist_t root = nullptr;
        plist_from_xml(bytes.data() + start, static_cast<uint32_t>(bytes.size() - start), &root);
        PlistHandle handle(root);
        value = fromNode(root, 0);
        if (!value) reason = "damaged XML property list";
    } else {
        value = PlistTextForm::parse(bytes, reason);
    }
    if (!value && error) *error = std::move(reason);
    return value;
}

std::string PlistValue::serialize(Format format) const {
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

std::optional<PlistValue> PlistValue::readFile(const std::string& path, std::string* error) {
    auto bytes = SWReadRegularFile(path, kMaximumFileBytes);
    if (!bytes) {
        if (error) *error = "missing, unreadable, not a file or too large";
        return std::nullopt;
    }
    return parse(*bytes, error);
}

bool PlistValue::writeFile(const std::string& path, Format format) const {
    return NSFileManager::writeAtomically(path, serialize(format));
}
