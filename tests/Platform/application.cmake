# The application object's lifecycle hooks.
sw_add_layer_test(UIApplicationLifecycleTests LAYERS sw_uikit SOURCES Platform/UIApplicationLifecycleTests.cpp)
