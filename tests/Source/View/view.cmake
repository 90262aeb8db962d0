sw_add_test(SWTableViewDataSourceTests Source/View/SWTableViewDataSourceTests.cpp)
sw_add_test(SWColorSchemeTests Source/View/SWColorSchemeTests.cpp)
sw_add_test(SWTableViewCellTests Source/View/SWTableViewCellTests.cpp)
sw_add_test(SWTableViewTests Source/View/SWTableViewTests.cpp)
foreach(ios 6.1 8.0)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(SWFilePathCellDeviceTests_iOS${suffix} IOS ${ios} APP
    SOURCES Source/View/SWFilePathCellDeviceTests.cpp)
endforeach()
sw_add_test(SWProgressViewsTests Source/View/SWProgressViewsTests.cpp)
sw_add_device_test(SWDiskUsageViewDeviceTests SOURCES Source/View/SWDiskUsageViewDeviceTests.cpp)
sw_add_test(TransparentBarsTests Source/View/TransparentBarsTests.cpp)
sw_add_test(SmallViewsTests Source/View/SmallViewsTests.cpp)
sw_add_test(SWPickerFieldTests Source/View/SWPickerFieldTests.cpp)
# The searchable text view, in a window on the manual clock.
sw_add_test(SWTextViewTests Source/View/SWTextViewTests.cpp)
sw_add_test(SWPresenterTests Source/View/SWPresenterTests.cpp)
# The presets read the bundle's string table: the two files it needs are copied in.
sw_add_device_test(SWAlertControllerDeviceTests
  COPY ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
       ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
  SOURCES Source/View/SWAlertControllerDeviceTests.cpp)
# The search bar of the searchable text view.
sw_add_test(SWSearchViewTests Source/View/SWSearchViewTests.cpp)
sw_add_test(SWThemeTests Source/View/SWThemeTests.cpp)
sw_add_test(SWThemingEngineTests Source/View/SWThemingEngineTests.cpp)
# The themes folders of a real device, below and from iOS 13 (the "Default"
# theme); the bundle's Info.plist names the bundle whose themes are read.
foreach(ios 8.0 13.0)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(SWThemingEngineDeviceTests_iOS${suffix} IOS ${ios}
    COPY ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
    SOURCES Source/View/SWThemingEngineDeviceTests.cpp)
endforeach()
# The device's light or dark appearance choice and the theme list it gives.
foreach(appearance light dark)
  sw_add_device_test(InterfaceStyleDeviceTests_${appearance} IOS 13.0 DEVICE_OPTIONS --appearance ${appearance}
    COPY ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
    SOURCES Source/View/InterfaceStyleDeviceTests.cpp)
  string(COMPARE EQUAL "${appearance}" dark dark)
  target_compile_definitions(InterfaceStyleDeviceTests_${appearance} PRIVATE SW_DEVICE_APPEARANCE_DARK=$<BOOL:${dark}>)
endforeach()
# The base screens and the modal helpers, in a window on the manual clock.
sw_add_test(SWBaseScreensTests Source/View/SWBaseScreensTests.cpp)
# The base screens on the older builds' systems: rotation, the per-orientation
# question, views unloaded on a memory warning, modal calls without completions.
sw_add_test(OlderSystemsScreensTests Source/View/OlderSystemsScreensTests.cpp)
