# The plug-in loader and the package-source clearer inside a device: root's
# standard defaults, the add-on folders and the package lists.
sw_add_device_test(PluginLoaderDeviceTests SOURCES Source/Model/Plugins/PluginLoaderDeviceTests.cpp)
sw_add_device_test(AptSourcesClearerDeviceTests SOURCES Source/Model/Plugins/AptSourcesClearerDeviceTests.cpp)
