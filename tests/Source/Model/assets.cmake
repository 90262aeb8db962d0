# The asset removals: the language patterns on the host, and every removal
# over a populated device (it removes files as root).
sw_add_test(AssetLanguagePatternsTests Source/Model/AssetLanguagePatternsTests.cpp)
sw_add_device_test(AssetRemovalDeviceTests SOURCES Source/Model/AssetRemovalDeviceTests.cpp)
