# The device classes from the model tables (pretended hardware, on the host).
sw_add_test(SWDeviceInformationTests Source/Services/SWDeviceInformationTests.cpp)
