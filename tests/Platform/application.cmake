# The application object's lifecycle hooks.
sw_add_test(UIApplicationLifecycleTests Platform/UIApplicationLifecycleTests.cpp)
