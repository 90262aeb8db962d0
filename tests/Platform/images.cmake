sw_add_test(PlatformImageTests Platform/UIKit/UIImageTests.cpp)
