sw_add_test(LoggerTests Source/Services/LoggerTests.cpp)
# The file logger replaces and deletes what it finds at the log: only in a device.
sw_add_device_test(FileLoggerDeviceTests SOURCES Source/Services/FileLoggerDeviceTests.cpp)

sw_add_device_test(SharedLoggerDeviceTests SOURCES Source/Services/SharedLoggerDeviceTests.cpp)
