# The cleanup steps on a populated device: each test program populates the
# device of its sandbox and brings it back to that state before every test.
add_library(sw_steps_test_support STATIC Source/Model/StepTestSupport.cpp)
target_include_directories(sw_steps_test_support PUBLIC Source/Model)
target_link_libraries(sw_steps_test_support PUBLIC sw_test_support)

sw_add_device_test(CleanupStepsGoldenTests SOURCES Source/Model/CleanupStepsGoldenTests.cpp)
target_link_libraries(CleanupStepsGoldenTests PRIVATE sw_steps_test_support)
