sw_add_test(SWTableViewDataSourceTests Source/View/SWTableViewDataSourceTests.cpp)
sw_add_test(SWColorSchemeTests Source/View/SWColorSchemeTests.cpp)
sw_add_test(SWTableViewCellTests Source/View/SWTableViewCellTests.cpp)
sw_add_test(SWTableViewTests Source/View/SWTableViewTests.cpp)
foreach(ios 6.1 8.0)
  string(REPLACE "." "_" suffix "${ios}")
  sw_add_device_test(SWFilePathCellDeviceTests_iOS${suffix} IOS ${ios} APP
    SOURCES Source/View/SWFilePathCellDeviceTests.cpp)
endforeach()
