sw_add_device_test(DeviceToolTests IOS 12.4 SOURCES tools/DeviceToolTests.cpp)
sw_add_device_test(DeviceTweaksTests DEVICE_OPTIONS --tweaks SOURCES tools/DeviceTweaksTests.cpp)
