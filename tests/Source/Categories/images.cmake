sw_add_test(ImageHelperTests
  Source/Categories/UIImageToolsTests.cpp
  Source/Categories/UIScreenAdditionsTests.cpp)

# Screens of a few models, on systems before and after the bounds began to
# follow the interface.
function(sw_add_screen_test model ios width height scale pad thin wide)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" suffix "${model}_${ios}")
  sw_add_device_test(UIScreenAdditionsDeviceTests_${suffix} IOS ${ios} MODEL ${model}
    SOURCES Source/Categories/UIScreenAdditionsDeviceTests.cpp)
  target_compile_definitions(UIScreenAdditionsDeviceTests_${suffix} PRIVATE
    SW_EXPECT_WIDTH=${width} SW_EXPECT_HEIGHT=${height} SW_EXPECT_SCALE=${scale}
    SW_EXPECT_PAD=${pad} SW_EXPECT_THIN=${thin} SW_EXPECT_WIDE=${wide})
endfunction()
sw_add_screen_test(iPhone3,1 5.1 320 480 2 false true false)
sw_add_screen_test(iPhone5,2 7.1 320 568 2 false true false)
sw_add_screen_test(iPad2,1 9.3 768 1024 1 true false true)
sw_add_screen_test(iPhone7,1 13.0 414 736 3 false false false)

# Application icons: found and drawn for phones and pads of each scale and
# icon generation; the placeholder from the bundle, from the web sheet, and
# without the private calls.
foreach(device "iPhone3,1;5.1" "iPhone5,2;7.1" "iPad2,1;9.3" "iPhone7,1;13.0")
  list(GET device 0 model)
  list(GET device 1 ios)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" suffix "${model}_${ios}")
  sw_add_device_test(UIImageAppIconsDeviceTests_${suffix} IOS ${ios} MODEL ${model} APP
    SOURCES Source/Categories/UIImageAppIconsDeviceTests.cpp Source/Categories/AppIconFixtures.cpp)
endforeach()
sw_add_device_test(UIImageAppIconsWebSheetDeviceTests IOS 13.0
  SOURCES Source/Categories/UIImageAppIconsWebSheetDeviceTests.cpp Source/Categories/AppIconFixtures.cpp)
sw_add_device_test(UIImageAppIconsRoleCallDeviceTests IOS 13.0
  SOURCES Source/Categories/UIImageAppIconsCallsDeviceTests.cpp Source/Categories/AppIconFixtures.cpp)
target_compile_definitions(UIImageAppIconsRoleCallDeviceTests PRIVATE SW_HIDE_ICON_CALL)
sw_add_device_test(UIImageAppIconsNoCallsDeviceTests IOS 13.0 APP
  SOURCES Source/Categories/UIImageAppIconsCallsDeviceTests.cpp Source/Categories/AppIconFixtures.cpp)
target_compile_definitions(UIImageAppIconsNoCallsDeviceTests PRIVATE SW_HIDE_ICON_CALLS)
