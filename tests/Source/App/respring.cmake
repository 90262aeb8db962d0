# "-respring" and the respring after "-clean", inside a populated device (the
# respring kills the device's home-screen processes).
sw_add_device_test(RespringCommandTests SOURCES Source/App/RespringCommandTests.cpp)
target_link_libraries(RespringCommandTests PRIVATE sw_steps_test_support)
