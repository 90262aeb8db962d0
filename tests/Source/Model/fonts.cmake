# The fonts-folder mover inside a device, over a pair of file systems that
# the test mounts itself.
sw_add_device_test(FontsFolderMoverDeviceTests SOURCES Source/Model/FontsFolderMoverDeviceTests.cpp)
