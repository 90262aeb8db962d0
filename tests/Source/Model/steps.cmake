# The cleanup steps on a populated device: each test program populates the
# device of its sandbox and brings it back to that state before every test.
add_library(sw_steps_test_support STATIC Source/Model/StepTestSupport.cpp)
target_include_directories(sw_steps_test_support PUBLIC Source/Model)
target_link_libraries(sw_steps_test_support PUBLIC sw_test_support)

# On today's system, before iOS 10 (where the cache step also takes the
# search index) and before iOS 6 (the older attachment table, applications
# in their shared folders).
foreach(ios 13.0 9.3 5.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(CleanupStepsGoldenTests_${suffix} IOS ${ios} SOURCES Source/Model/CleanupStepsGoldenTests.cpp)
  target_link_libraries(CleanupStepsGoldenTests_${suffix} PRIVATE sw_steps_test_support)
endforeach()

sw_add_device_test(CleanupStepsTests SOURCES Source/Model/CleanupStepsTests.cpp)
target_link_libraries(CleanupStepsTests PRIVATE sw_steps_test_support)

# A forged application named like a root daemon, in the installation cache
# (7.1) and in a bundle container under the mobile user's home (9.0).
foreach(ios 9.0 7.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(ForgedApplicationTests_${suffix} IOS ${ios} SOURCES Source/Model/ForgedApplicationTests.cpp)
endforeach()

# Root's links in the mobile user's folders, where bundle containers lie
# under the mobile user's home.
sw_add_device_test(LinkTrustTests IOS 9.0 SOURCES Source/Model/LinkTrustTests.cpp)

# A whole cleanup on several threads against one on a single thread, in each
# mode (also one of the thread sanitizer's suites).
sw_add_device_test(ParallelRunTests SOURCES Source/Model/ParallelRunTests.cpp)
target_link_libraries(ParallelRunTests PRIVATE sw_steps_test_support)
