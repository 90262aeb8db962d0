/*
 * Answers whether the private dictionary classes and their calls exist, and lists the installed
 * dictionary assets. A class exists only from the iOS 7 Foundation version on, and only while no
 * test has hidden its name. A call counts only for the one selector each query knows, when its
 * class exists and "Class.selector" is not hidden. The hidden names share one set behind one
 * mutex.
 */
#include "DictionaryServices/UIDictionaryManager.h"

#include <mutex>
#include <set>

#include "Foundation/NSFoundationVersion.h"

namespace {

std::mutex gMutex;
std::set<std::string> gHiddenNames;

bool hidden(const std::string& name) {
    std::lock_guard lock(gMutex);
    return gHiddenNames.contains(name);
}

// Hiding a class hides its calls as well, since classExists is asked too. Each check takes the
// lock on its own, never nested.
bool answers(const char* className, const std::string& selector, const char* known) {
    return selector == known && UIDictionaryManager::classExists(className) &&
           !hidden(std::string(className) + "." + selector);
}

}  // namespace

bool UIDefinitionDictionary::instancesRespondToSelector(const std::string& selector) {
    return answers(kUIDefinitionDictionaryClassName, selector, "rawAsset");
}

bool UIDictionaryManager::classExists(const std::string& className) {
    // Any other name is false whatever the version.
    if (className != kUIDictionaryManagerClassName && className != kUIDefinitionDictionaryClassName) return false;
    return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0 && !hidden(className);
}

bool UIDictionaryManager::respondsToSelector(const std::string& selector) {
    return answers(kUIDictionaryManagerClassName, selector, "assetManager");
}

bool UIDictionaryManager::instancesRespondToSelector(const std::string& selector) {
    return answers(kUIDictionaryManagerClassName, selector, "availableDefinitionDictionaries");
}

std::shared_ptr<UIDictionaryManager> UIDictionaryManager::assetManager() {
    // Never destroyed; every call hands out the same manager.
    static auto* manager = new std::shared_ptr<UIDictionaryManager>(std::make_shared<UIDictionaryManager>());
    return *manager;
}

std::vector<std::shared_ptr<UIDefinitionDictionary>> UIDictionaryManager::availableDefinitionDictionaries() const {
    std::vector<std::shared_ptr<UIDefinitionDictionary>> dictionaries;
    // Each call makes fresh objects, so two calls never share a dictionary object.
    for (auto& asset : MAAsset::installedAssetsWithTypePrefix(kSWDictionaryAssetTypePrefix))
        dictionaries.push_back(std::make_shared<UIDefinitionDictionary>(std::move(asset)));
    return dictionaries;
}

void SWSetDictionaryManagerNameAvailableForTesting(const std::string& name, bool available) {
    std::lock_guard lock(gMutex);
    // Removing an absent name, or adding one already present, changes nothing.
    if (available) {
        gHiddenNames.erase(name);
    } else {
        gHiddenNames.insert(name);
    }
}
