# The text viewer and the web viewer, in a window on the manual clock.
sw_add_test(SWTextViewControllerTests Source/Controller/SWTextViewControllerTests.cpp)
sw_add_test(SWWebViewControllerTests Source/Controller/SWWebViewControllerTests.cpp)
# The log viewer's provider on the device's log path; the alert's text comes
# from the bundle's table.
sw_add_device_test(SWTextViewControllerProviderDeviceTests
  COPY ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
       ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
  SOURCES Source/Controller/SWTextViewControllerProviderDeviceTests.cpp)
# The excluded-applications screen over installed applications (the
# placeholder icon shows until each application's own has loaded).
sw_add_device_test(SWExcludedAppsDeviceTests IOS 8.4
  COPY ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
       ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
       ${CMAKE_SOURCE_DIR}/Resources/PlaceholderIcon@2x.png /Applications/Sweepora.app/PlaceholderIcon@2x.png
  SOURCES Source/Controller/SWExcludedAppsDeviceTests.cpp)
