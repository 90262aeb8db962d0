sw_add_test(DeviceAppsTests tools/DeviceAppsTests.cpp)
add_dependencies(DeviceAppsTests make-device)
target_compile_definitions(DeviceAppsTests PRIVATE SW_MAKE_DEVICE="$<TARGET_FILE:make-device>")
