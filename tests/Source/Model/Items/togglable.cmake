# Togglable items: the composite on the host with stand-in members; files
# and package files inside a device, since they move files as root.
sw_add_test(TogglableItemListTests Source/Model/Items/TogglableItemListTests.cpp)
sw_add_device_test(TogglableFileDeviceTests SOURCES Source/Model/Items/TogglableFileDeviceTests.cpp)
