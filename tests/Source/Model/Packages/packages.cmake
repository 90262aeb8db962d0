# The package catalogue: the reading of the tools' output on the host; the
# real package tools over a device's database, and the list-file edits,
# inside a device.
sw_add_test(PackageParsingTests Source/Model/Packages/PackageParsingTests.cpp)
sw_add_device_test(PackageListDeviceTests SOURCES Source/Model/Packages/PackageListDeviceTests.cpp)
# The package workspace over the real package tools, with applications,
# add-ons and preference bundles made in the test.
sw_add_device_test(PackageWorkspaceDeviceTests SOURCES Source/Model/Packages/PackageWorkspaceDeviceTests.cpp)
