sw_add_device_test(SWFindDeviceTests SOURCES Source/Model/SWFindDeviceTests.cpp)

# The spool writes to the device's temporary folder.
sw_add_device_test(SWPathSpoolDeviceTests SOURCES Source/Model/SWPathSpoolDeviceTests.cpp)
