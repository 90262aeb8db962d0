# Launch daemons: the table and the tool's output on the host; the daemons
# themselves inside a device with the realistic set of launch daemons
# (DeviceDaemons.h), since they move files as root and run launchctl.
sw_add_test(DaemonTableTests Source/Model/Items/DaemonTableTests.cpp)
sw_add_device_test(DaemonDeviceTests DEVICE_OPTIONS --daemons SOURCES Source/Model/Items/DaemonDeviceTests.cpp)
