# The Tools tab's list screens in populated devices. The screens read the
# bundle's string table and icons: the files they need are copied in.
set(SW_TOOLS_SCREEN_FILES
  ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
  ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
  ${CMAKE_SOURCE_DIR}/Resources/FileIcon@2x.png /Applications/Sweepora.app/FileIcon@2x.png
  ${CMAKE_SOURCE_DIR}/Resources/TweakIcon@2x.png /Applications/Sweepora.app/TweakIcon@2x.png
  ${CMAKE_SOURCE_DIR}/Resources/LaunchDaemonsIcon@2x.png /Applications/Sweepora.app/LaunchDaemonsIcon@2x.png)
sw_add_device_test(DeletableItemScreensDeviceTests DEVICE_OPTIONS --populate --apps default
  COPY ${SW_TOOLS_SCREEN_FILES}
  SOURCES Source/Controller/DeletableItemScreensDeviceTests.cpp)
# Daemons switched by launchctl (iOS 13) and by moving their lists (iOS 9.3).
foreach(ios 13.0 9.3)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(TogglableItemScreensDeviceTests_${suffix} IOS ${ios}
    DEVICE_OPTIONS --populate --apps default --tweaks --daemons
    COPY ${SW_TOOLS_SCREEN_FILES}
    SOURCES Source/Controller/TogglableItemScreensDeviceTests.cpp)
endforeach()
