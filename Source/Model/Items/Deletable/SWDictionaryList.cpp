/*
 * Chooses the implementation on the first call and forwards every call to it, so the choice lasts
 * as long as this list does, even if resetSupportedForTesting changes the answer later.
 */
#include "Model/Items/Deletable/SWDictionaryList.h"

#include "Model/Items/Deletable/SWDMDictionaryList.h"

SWDeletableItemList& SWDictionaryList::implementor() {
    if (!implementor_) {
        if (SWDMDictionaryList::isSupported()) {
            implementor_ = std::make_unique<SWDMDictionaryList>();
        } else {
            implementor_ = std::make_unique<SWDLDictionaryList>();
        }
    }
    return *implementor_;
}
