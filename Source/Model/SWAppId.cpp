/*
 * Reads the program's own identifier from the main bundle at run time.
 */
#include "Model/SWAppId.h"

#include "Foundation/NSBundle.h"

std::optional<std::string> SWAppId::Sweepora() { return NSBundle::mainBundle().bundleIdentifier(); }
