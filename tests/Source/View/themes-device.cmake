# The themes of a populated device, listed and applied by the theming engine,
# on a system with the "Default" theme and on one before it. The application's
# Info.plist gives the bundle identifier that the add-on themes are found by.
foreach(ios 13.0 9.3)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(PopulatedThemesDeviceTests_${suffix} IOS ${ios} DEVICE_OPTIONS --populate
    COPY ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
    SOURCES Source/View/PopulatedThemesDeviceTests.cpp)
endforeach()
