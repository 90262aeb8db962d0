#pragma once
// The defaults store: one property-list file per domain, read on first use
// (XML or binary), changed in memory, written at synchronize (binary, to a
// temporary file renamed into place). A registration domain answers keys
// that the file does not hold. Every operation is safe from any thread.
//
// The standard defaults are root's (the process runs as root): the file
// "/var/root/Library/Preferences/" + the bundle identifier + ".plist".
//
// The file is taken when it is this process's own: its user's, in a folder
// of its user's, and nobody else may write either. Other names that another
// user gave it elsewhere change nothing in it (the next write replaces it by
// a file of one name). A file that is there but does not read as a
// dictionary, or is not this process's own (another user's, or one that
// another user may write or could have put there), is never taken nor
// written over: it is moved aside (the path + ".unreadable", replacing an
// older one) when first read, said on standard error and answered by
// setAsideFile(), and the store starts empty. A value that no file could
// hold (a text or key that is not UTF-8 or holds a NUL character) is not
// stored.
//
// Every synchronize first posts SWUserDefaultsWillSynchronizeNotification
// (no object) on the default notification centre, synchronously and without
// holding the store's lock, so that objects keeping state in the defaults
// can write it just before the file is written.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

inline constexpr const char* SWUserDefaultsWillSynchronizeNotification = "SWUserDefaultsWillSynchronizeNotification";

// Where root keeps its preference files.
inline constexpr const char* kSWRootPreferencesDirectory = "/var/root/Library/Preferences";

class NSUserDefaults {
public:
    // The process-wide standard defaults; created on first use, never
    // destroyed. Its file is standardUserDefaultsPath().
    static NSUserDefaults& standardUserDefaults();
    static std::string standardUserDefaultsPath();

    // Runs setUp on the standard defaults when they are created (at once
    // when they already exist): the place where the system registers the
    // default values it relies on before anyone reads them.
    static void addStandardUserDefaultsSetUp(std::function<void(NSUserDefaults&)> setUp);

    // Defaults kept in the file at path (tests and other domains).
    explicit NSUserDefaults(std::string path);
    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;

    const std::string& path() const { return path_; }

    // The stored value, else the registered one; nullopt when neither.
    std::optional<PlistValue> objectForKey(const std::string& key) const;
    // The stored value alone (read from the file or set since); a
    // registered one is never answered.
    std::optional<PlistValue> storedObjectForKey(const std::string& key) const;

    // Typed reads with the platform's conversions: a string or a number
    // answers stringForKey (a number as its text), boolForKey, integerForKey
    // and doubleForKey (NSObjectValue); anything else reads as absent.
    std::optional<std::string> stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Typed reads that answer only a value of that type.
    std::optional<PlistValue::Array> arrayForKey(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;
    std::optional<PlistValue::Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<PlistValue::Data> dataForKey(const std::string& key) const;

    // Ignored for a value or key that is not PlistValue::isWritable.
    void setObject(PlistValue value, const std::string& forKey);
    void setBool(bool value, const std::string& forKey) { setObject(PlistValue(value), forKey); }
    void setInteger(int64_t value, const std::string& forKey) { setObject(PlistValue(value), forKey); }
    void setDouble(double value, const std::string& forKey) { setObject(PlistValue(value), forKey); }
    void removeObjectForKey(const std::string& key);

    // Adds the values to the registration domain (a later registration of a
    // key replaces the earlier one). Never written to the file.
    void registerDefaults(const PlistValue::Dictionary& registrationDictionary);

    // Posts the will-synchronize notification, then writes the file when
    // anything changed since it was read or last written. Answers whether
    // the file now holds the values (false when writing failed).
    bool synchronize();

    // Where the file that did not read was moved (after the first read),
    // nullopt when it read or was missing.
    std::optional<std::string> setAsideFile() const;

private:
    void loadIfNeeded() const;  // callers hold mutex_

    std::string path_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable PlistValue::Dictionary values_;
    mutable std::optional<std::string> setAside_;
    PlistValue::Dictionary registered_;
    bool changed_ = false;
};
