sw_add_device_test(DeviceToolTests IOS 12.4 SOURCES tools/DeviceToolTests.cpp)
