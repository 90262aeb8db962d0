# The tab frame and its root screens, in a window on the manual clock.
sw_add_test(SWTabFrameTests Source/Controller/SWTabFrameTests.cpp)
# With the application bundle: the icons and titles of each tab, on the
# older and the newer bars.
foreach(ios 6.1 8.0)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(SWTabFrameDeviceTests_iOS${suffix} IOS ${ios} APP
    SOURCES Source/Controller/SWTabFrameDeviceTests.cpp)
endforeach()
