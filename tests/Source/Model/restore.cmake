# The system restore inside a device with tweaks and launch daemons.
sw_add_device_test(SystemRestoreDeviceTests DEVICE_OPTIONS --tweaks --daemons
  SOURCES Source/Model/SystemRestoreDeviceTests.cpp)
