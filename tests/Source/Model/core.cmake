# The cleaning core: every test runs inside a device sandbox, since the core
# removes files as root, changes the current directory and writes the
# device's log file.
add_library(sw_core_test_support STATIC Source/Model/CoreTestSupport.cpp)
target_include_directories(sw_core_test_support PUBLIC Source/Model)
target_link_libraries(sw_core_test_support PUBLIC sw_test_support)

sw_add_device_test(CorePrimitivesTests SOURCES Source/Model/CorePrimitivesTests.cpp)
target_link_libraries(CorePrimitivesTests PRIVATE sw_core_test_support)

sw_add_device_test(CoreSafetyTests SOURCES Source/Model/CoreSafetyTests.cpp)
target_link_libraries(CoreSafetyTests PRIVATE sw_core_test_support)

sw_add_device_test(CoreRunTests SOURCES Source/Model/CoreRunTests.cpp)
target_link_libraries(CoreRunTests PRIVATE sw_core_test_support)

sw_add_device_test(CoreBackupTests SOURCES Source/Model/CoreBackupTests.cpp)
target_link_libraries(CoreBackupTests PRIVATE sw_core_test_support)

# The core on a worker queue while the main thread polls it (also one of the
# thread sanitizer's suites).
sw_add_device_test(CorePolledTests SOURCES Source/Model/CorePolledTests.cpp)
target_link_libraries(CorePolledTests PRIVATE sw_core_test_support)
