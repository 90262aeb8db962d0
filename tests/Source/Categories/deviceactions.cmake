# Closing the application (host), and the device actions, which run the
# device's tools and kill its home screen (inside a device only).
sw_add_test(UIApplicationCloseTests Source/Categories/UIApplicationCloseTests.cpp)
sw_add_device_test(UIDeviceActionsDeviceTests MODEL iPad6,11
  SOURCES Source/Services/UIDeviceActionsDeviceTests.cpp
          Source/Services/SWDeviceInformationDeviceTests.cpp)
