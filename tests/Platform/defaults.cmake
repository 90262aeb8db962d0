sw_add_layer_test(PlatformDefaultsTests LAYERS sw_foundation SOURCES
  Platform/NSNotificationCenterTests.cpp
  Platform/NSUserDefaultsTests.cpp
  Platform/NSStringsFileTests.cpp
  Platform/NSBundleTests.cpp)
