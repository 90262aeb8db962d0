#pragma once
// The defaults' reaction to a change of the user language: the languages of
// the interface and of the system can never stay chosen for removal.

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"

namespace SWLocalization {

// For a SWLocalizationNotification (object: the localization manager):
// drops from "languagesToRemove" every name that is part of "English" or of
// the manager's system or user language; an empty result removes the key.
// The composition root has the standard defaults observe the notification
// with this action.
void localize(NSUserDefaults& defaults, const NSNotification& notification);

}  // namespace SWLocalization
