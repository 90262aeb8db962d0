sw_add_test(PlatformTextTests Platform/NSStringTests.cpp)
