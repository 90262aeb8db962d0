#include "App/SWBuilder.h"

#include "Categories/NSUserDefaults+SWPreferences.h"
#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/SWAppList.h"
#include "Model/SWCore.h"

SWBuilder& SWBuilder::shared() {
    // Made once, never destroyed: what it keeps lives as long as the process.
    static SWBuilder* builder = new SWBuilder();
    return *builder;
}

std::shared_ptr<SWAppList> SWBuilder::appList() {
    if (!appList_) {
        appList_ = std::make_shared<SWAppList>();
        NSUserDefaults_SWUserDefaultsSync::registerObject(defaults(), appList_);
    }
    return appList_;
}

SWCore& SWBuilder::core() {
    if (!core_) core_ = std::make_unique<SWCore>(appList());
    return *core_;
}

NSUserDefaults& SWBuilder::defaults() { return NSUserDefaults::standardUserDefaults(); }

SWCleanupSettings& SWBuilder::cleanupSettings() { return SWPreferences::standardSettings(); }
