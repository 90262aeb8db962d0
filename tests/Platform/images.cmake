sw_add_layer_test(PlatformImageTests LAYERS sw_uikit SOURCES Platform/UIKit/UIImageTests.cpp)
