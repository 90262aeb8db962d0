sw_add_test(LoggerTests Source/Services/LoggerTests.cpp)

sw_add_device_test(SharedLoggerDeviceTests SOURCES Source/Services/SharedLoggerDeviceTests.cpp)
