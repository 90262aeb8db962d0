#pragma once
// What the flow controller needs of the composition root: the root tab bar
// controller, the one cleanup runner and the one add-ons screen. The builder
// adopts it; tests hand the flow controller their own.

#include <memory>

class SWCleanupViewController;
class SWCSAddonsViewController;
class SWTabBarController;

class SWControllerBuilder {
public:
    virtual std::shared_ptr<SWTabBarController> rootViewController() = 0;
    virtual std::shared_ptr<SWCleanupViewController> cleanupViewController() = 0;
    virtual std::shared_ptr<SWCSAddonsViewController> dylibsViewController() = 0;

protected:
    ~SWControllerBuilder() = default;
};
