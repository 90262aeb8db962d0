add_executable(sw_task_helper Source/Services/TaskHelper.cpp)

sw_add_test(SWTaskTests Source/Services/SWTaskTests.cpp)
add_dependencies(SWTaskTests sw_task_helper)
target_compile_definitions(SWTaskTests PRIVATE SW_TASK_HELPER="$<TARGET_FILE:sw_task_helper>")

sw_add_device_test(SWTaskManagerDeviceTests SOURCES Source/Services/SWTaskManagerDeviceTests.cpp)

# The image cache: every scheme, background loads on the manual clock,
# registered loaders and memory warnings, over applications with icons.
sw_add_device_test(ImageCacheDeviceTests
  SOURCES Source/Services/ImageCacheDeviceTests.cpp Source/Categories/AppIconFixtures.cpp)
# The regular expressions and the match cursor over them.
sw_add_test(SWRegularExpressionTests Source/Services/SWRegularExpressionTests.cpp)
