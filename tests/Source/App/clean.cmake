# "-clean" of the executables inside a populated device.
sw_add_device_test(CleanCommandTests APP SOURCES Source/App/CleanCommandTests.cpp)
target_link_libraries(CleanCommandTests PRIVATE sw_steps_test_support)

# "-clean" over FIFOs and a sparse giant where the mobile user's files belong.
sw_add_device_test(HostileFilesCleanTests APP SOURCES Source/App/HostileFilesCleanTests.cpp)
target_link_libraries(HostileFilesCleanTests PRIVATE sw_steps_test_support)
