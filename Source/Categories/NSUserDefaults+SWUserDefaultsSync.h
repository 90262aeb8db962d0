#pragma once
// Objects that keep long-lived state in the standard defaults: they load it
// when they are registered and write it back just before every
// synchronisation of the defaults.
//
// The defaults announce each synchronisation themselves
// (SWUserDefaultsWillSynchronizeNotification, posted by NSUserDefaults
// before it writes), and this category registers the system's default
// values on the standard defaults the moment they are first created.

#include <memory>

#include "Foundation/NSUserDefaults.h"

// The synchronisation protocol.
class SWUserDefaultsSync {
public:
    virtual ~SWUserDefaultsSync() = default;
    virtual void loadDefaults() = 0;
    virtual void writeDefaults() = 0;
    // Optional: registers the object's default values before it loads.
    virtual void registerDefaults() {}
};

// The category NSUserDefaults(SWUserDefaultsSync); its namespace carries the
// type's name as well, since the protocol already has the category's name.
namespace NSUserDefaults_SWUserDefaultsSync {

// Calls the object's registerDefaults, then loadDefaults, then has it
// writeDefaults before every synchronisation of any defaults object. The
// registration keeps only a weak reference: an object that is gone is no
// longer called. It lasts for the rest of the process.
void registerObject(NSUserDefaults& defaults, const std::shared_ptr<SWUserDefaultsSync>& object);

// The default values the system relies on: {"warningPopups": YES}. Done
// once on the standard defaults when they are created.
void registerDefaultSettings(NSUserDefaults& defaults);

}  // namespace NSUserDefaults_SWUserDefaultsSync
