# The settings and the custom cleanup entries over defaults files of the
# tests' own; the language lists inside a device with the application bundle.
sw_add_test(SettingsTests
  Source/Model/SWPreferencesTests.cpp
  Source/Model/SWCustomFileTests.cpp)
sw_add_device_test(SettingsLanguagesDeviceTests APP
  SOURCES Source/Model/SWPreferencesLanguagesTests.cpp)
