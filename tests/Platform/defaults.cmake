sw_add_test(PlatformDefaultsTests
  Platform/NSNotificationCenterTests.cpp
  Platform/NSUserDefaultsTests.cpp
  Platform/NSStringsFileTests.cpp
  Platform/NSBundleTests.cpp)
