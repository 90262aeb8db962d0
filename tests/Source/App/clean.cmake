# "-clean" of the executables inside a populated device.
sw_add_device_test(CleanCommandTests APP SOURCES Source/App/CleanCommandTests.cpp)
target_link_libraries(CleanCommandTests PRIVATE sw_steps_test_support)
