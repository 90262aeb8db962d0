# The tab frame and its root screens, in a window on the manual clock.
sw_add_test(SWTabFrameTests Source/Controller/SWTabFrameTests.cpp)
# The cleanup runner over a core whose steps wait for the test, in a window
# on the manual clock; the presets and the runner read the bundle's string
# table, copied in with the Info.plist.
sw_add_device_test(SWCleanupViewControllerDeviceTests
  COPY ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
       ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
  SOURCES Source/Controller/SWCleanupViewControllerDeviceTests.cpp)
# The touch application's cleaning in a populated device, against
# "-clean -printresults" of the executable on the same device.
sw_add_device_test(TouchCleanDeviceTests APP SOURCES Source/Controller/TouchCleanDeviceTests.cpp)
target_link_libraries(TouchCleanDeviceTests PRIVATE sw_steps_test_support)
# The clean screen in a navigation stack, over the device's standard
# defaults and the bundle's string table and artwork.
sw_add_device_test(SWCleanViewControllerDeviceTests APP SOURCES Source/Controller/SWCleanViewControllerDeviceTests.cpp)
# With the application bundle: the icons and titles of each tab, on the
# older and the newer bars, and each tab's first frame.
foreach(ios 6.1 8.0 13.0)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(SWTabFrameDeviceTests_iOS${suffix} IOS ${ios} APP
    SOURCES Source/Controller/SWTabFrameDeviceTests.cpp)
endforeach()
# The Tools tab through the application's script runner, in populated
# devices: iOS 13 and iOS 6.1 (the fonts row).
foreach(ios 13.0 6.1)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(ToolsRunDeviceTests_iOS${suffix} IOS ${ios} APP DEVICE_OPTIONS --populate --tweaks
    SOURCES Source/Controller/ToolsRunDeviceTests.cpp)
endforeach()
# The tools menu and the language tools in a window on the manual clock,
# over the device's defaults and the bundle's texts and languages.
sw_add_device_test(SWToolsScreensDeviceTests APP SOURCES Source/Controller/SWToolsScreensDeviceTests.cpp)
# The Settings tab through the application's script runner, in a populated
# iPad (every row in sight) where AdMob fills banners only. The bundle is
# copied into the image file by file rather than shown read-only, so that a
# second language table of the tests' can join it.
file(GLOB SW_SETTINGS_RUN_RESOURCES RELATIVE ${CMAKE_SOURCE_DIR}/Resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*)
set(SW_SETTINGS_RUN_COPIES
  $<TARGET_FILE:iOS8_Sweepora> /Applications/Sweepora.app/iOS8_Sweepora
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/Testish.strings /Applications/Sweepora.app/Testish.strings)
foreach(resource ${SW_SETTINGS_RUN_RESOURCES})
  list(APPEND SW_SETTINGS_RUN_COPIES ${CMAKE_SOURCE_DIR}/Resources/${resource} /Applications/Sweepora.app/${resource})
endforeach()
sw_add_device_test(SettingsRunDeviceTests MODEL iPad3,1
  DEVICE_OPTIONS --network wifi --ad-client AdMob=ready,fill,fail --ad-client AdColony=ready,fail,fail
                 --ad-client MoPub=ready,fail,fail
  COPY ${SW_SETTINGS_RUN_COPIES} DEPENDS iOS8_Sweepora
  SOURCES Source/Controller/SettingsRunDeviceTests.cpp)
target_link_libraries(SettingsRunDeviceTests PRIVATE sw_steps_test_support)
# The settings and more-information screens in a window on the manual
# clock, over the device's defaults and the bundle's texts and icons.
sw_add_device_test(SWSettingsScreensDeviceTests APP SOURCES Source/Controller/SWSettingsScreensDeviceTests.cpp)

# The alert centre: its decisions on the host, and its checks against the
# maker's server served over HTTPS from the device's loopback.
sw_add_test(SWAlertCenterTests Source/Controller/SWAlertCenterTests.cpp)
sw_add_device_test(SWAlertCenterDeviceTests APP SOURCES Source/Controller/SWAlertCenterDeviceTests.cpp)
# The custom cleanup screens through the application's script runner in a
# populated device: the list, the file tree browser and a Clean run.
sw_add_device_test(CustomCleanupRunDeviceTests APP DEVICE_OPTIONS --populate
  SOURCES Source/Controller/CustomCleanupRunDeviceTests.cpp)
# The custom cleanup list, editor and file tree browser in a window, over
# the device's defaults, applications and containers and the bundle's texts
# and icons.
sw_add_device_test(CustomCleanupScreensDeviceTests APP SOURCES Source/Controller/CustomCleanupScreensDeviceTests.cpp)
