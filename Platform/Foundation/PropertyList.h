#pragma once
// Property-list values: what NSDictionary, NSArray, NSString, NSNumber,
// NSData and NSDate hold when they come from or go to a property list.
// Reading accepts all three forms through one reader: XML, binary and the
// old text form (PlistTextForm.h); writing chooses XML or binary.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/SWFileRead.h"

class PlistValue {
public:
    enum class Type { Boolean, Integer, Real, String, Data, Date, Array, Dictionary };
    enum class Format { XML, Binary };

    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    using Data = std::vector<uint8_t>;
    struct Date {
        double secondsSince2001 = 0;  // the platform's reference date
        bool operator==(const Date&) const = default;
    };

    PlistValue() : storage_(Dictionary{}) {}
    PlistValue(bool value) : storage_(value) {}
    PlistValue(int value) : storage_(int64_t{value}) {}
    PlistValue(int64_t value) : storage_(value) {}
    // Values above the signed range are kept as unsigned integers.
    PlistValue(uint64_t value);
    PlistValue(double value) : storage_(value) {}
    PlistValue(const char* value) : storage_(std::string(value)) {}
    PlistValue(std::string value) : storage_(std::move(value)) {}
    PlistValue(Data value) : storage_(std::move(value)) {}
    PlistValue(Date value) : storage_(value) {}
    PlistValue(Array value) : storage_(std::move(value)) {}
    PlistValue(Dictionary value) : storage_(std::move(value)) {}

    Type type() const {
        return storage_.index() == kUnsignedIndex ? Type::Integer : static_cast<Type>(storage_.index());
    }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBoolean() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Typed access; the caller checks the type first.
    bool booleanValue() const { return std::get<bool>(storage_); }
    // An integer holds a signed 64-bit value, or an unsigned one above the
    // signed range (as the platform's numbers hold either). As the platform's
    // longLongValue and unsignedLongLongValue, integerValue answers an
    // unsigned one's bits as signed and unsignedIntegerValue a negative one's
    // bits as unsigned; numberValue and isUnsignedInteger tell them apart.
    int64_t integerValue() const;
    uint64_t unsignedIntegerValue() const;
    bool isUnsignedInteger() const { return storage_.index() == kUnsignedIndex; }
    double realValue() const { return std::get<double>(storage_); }
    const std::string& stringValue() const { return std::get<std::string>(storage_); }
    const Data& dataValue() const { return std::get<Data>(storage_); }
    Date dateValue() const { return std::get<Date>(storage_); }
    const Array& arrayValue() const { return std::get<Array>(storage_); }
    Array& arrayValue() { return std::get<Array>(storage_); }
    const Dictionary& dictionaryValue() const { return std::get<Dictionary>(storage_); }
    Dictionary& dictionaryValue() { return std::get<Dictionary>(storage_); }

    // A number of any kind as a double (booleans as 0 and 1); nullopt otherwise.
    std::optional<double> numberValue() const;

    // The value under key when this is a dictionary holding it, else nullptr.
    const PlistValue* objectForKey(const std::string& key) const;
    // The string under key, when there is one.
    std::optional<std::string> stringForKey(const std::string& key) const;

    bool operator==(const PlistValue& other) const { return storage_ == other.storage_; }

    // Parsing and serialising. Parsing answers nullopt for anything that is
    // not a complete property list (empty, truncated, malformed), with the
    // reason in error when one is given. The form is told by the bytes: the
    // binary signature, an XML start ("<?xml", "<!", "<plist"), else text.
    //
    // Every form is read within bounds fit for files that other users write:
    // no reader recurses deeper than kMaximumDepth (arrays and dictionaries
    // nested deeper are refused), and what a reader builds and the time it
    // takes grow with the size of the bytes alone (the binary form's shared
    // objects are charged for every copy they expand to; see
    // BinaryPropertyList.h).
    static std::optional<PlistValue> parse(const std::string& bytes, std::string* error = nullptr);
    static constexpr size_t kMaximumDepth = 512;
    // The value in the form given. Only what the readers take back is
    // written: a value holding a text (or key) that is not UTF-8 or holds a
    // NUL character is no list, and gives an empty result.
    std::string serialize(Format format) const;
    // Whether every text and key in the value is UTF-8 without NUL.
    bool isWritable() const;

    // Reads a file as SWFileRead.h says (nullopt when it is missing,
    // unreadable, no regular file reached through no link but root's, larger
    // than the kind's limit or malformed, with the reason in error when
    // given). The file is opened without blocking. A list whose honest size
    // is small (SWFileKind::SmallPropertyList) is read with a lower limit.
    static std::optional<PlistValue> readFile(const std::string& path, std::string* error = nullptr,
                                              SWFileKind kind = SWFileKind::PropertyList);
    static constexpr size_t kMaximumFileBytes = SWFileReadLimit(SWFileKind::PropertyList);
    // Writes atomically: a temporary file beside the target, read back and
    // renamed into place only when it reads as a list. A value that cannot
    // be written, or a write or read that fails, leaves the target as it was.
    bool writeFile(const std::string& path, Format format) const;

private:
    struct Unsigned {
        uint64_t value = 0;
        bool operator==(const Unsigned&) const = default;
    };
    // The alternatives up to Dictionary in the order of Type.
    std::variant<bool, int64_t, double, std::string, Data, Date, Array, Dictionary, Unsigned> storage_;
    static constexpr size_t kUnsignedIndex = 8;
};
