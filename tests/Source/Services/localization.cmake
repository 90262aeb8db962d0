# The defaults' synchronisation and the localization manager, inside a device
# with the application bundle (its string tables) at /Applications/Sweepora.app.
sw_add_device_test(DefaultsLocalizationDeviceTests APP
  SOURCES Source/Categories/NSUserDefaultsSyncTests.cpp
          Source/Services/SWLocalizationManagerTests.cpp)
