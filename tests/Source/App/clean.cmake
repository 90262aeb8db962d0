# "-clean" of the executables inside a populated device.
sw_add_device_test(CleanCommandTests APP SOURCES Source/App/CleanCommandTests.cpp)
target_link_libraries(CleanCommandTests PRIVATE sw_steps_test_support)

# "-clean" over FIFOs and a sparse giant where the mobile user's files belong.
sw_add_device_test(HostileFilesCleanTests APP SOURCES Source/App/HostileFilesCleanTests.cpp)
target_link_libraries(HostileFilesCleanTests PRIVATE sw_steps_test_support)

# An analysis from the terminal menu and "-clean" over a messages database
# in WAL mode whose side files are second names of root's files, and over
# root's preferences as another user may leave them, with each build on a system
# it accepts.
foreach(ios 13.0 7.1 5.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(MessagesDatabaseRunTests_${suffix} IOS ${ios} APP SOURCES Source/App/MessagesDatabaseRunTests.cpp)
endforeach()

# "-clean" killed part-way at 50 points per mode: the test run's in one
# program, the deletion's shared by two that run side by side.
foreach(part test deletion_0 deletion_1)
  sw_add_device_test(InterruptedRunTests_${part} APP SOURCES Source/App/InterruptedRunTests.cpp)
  target_link_libraries(InterruptedRunTests_${part} PRIVATE sw_steps_test_support)
endforeach()
target_compile_definitions(InterruptedRunTests_test PRIVATE SW_KILL_MODE=0)
target_compile_definitions(InterruptedRunTests_deletion_0 PRIVATE SW_KILL_MODE=1 SW_KILL_PARTS=2 SW_KILL_PART=0)
target_compile_definitions(InterruptedRunTests_deletion_1 PRIVATE SW_KILL_MODE=1 SW_KILL_PARTS=2 SW_KILL_PART=1)

# "-clean" after the mobile user renamed folders of root's in its home to
# names a step cleans, on each layout of the application containers.
foreach(ios 13.0 8.0 7.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(RenamedFoldersCleanTests_${suffix} IOS ${ios} APP DEVICE_OPTIONS --populate
    SOURCES Source/App/RenamedFoldersCleanTests.cpp)
endforeach()
