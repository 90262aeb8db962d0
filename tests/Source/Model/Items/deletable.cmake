# Deletable items: the pure parts on the host; the lists inside populated
# devices, since they read and remove the mobile user's and the system's
# files as root.
sw_add_test(DeletableItemsTests Source/Model/Items/DeletableItemsTests.cpp)
sw_add_device_test(DictionaryListDeviceTests DEVICE_OPTIONS --populate
                   SOURCES Source/Model/Items/DictionaryListDeviceTests.cpp)
sw_add_device_test(WallpaperListDeviceTests DEVICE_OPTIONS --populate
                   SOURCES Source/Model/Items/WallpaperListDeviceTests.cpp)
sw_add_device_test(PreferenceFileListDeviceTests DEVICE_OPTIONS --populate
                   SOURCES Source/Model/Items/PreferenceFileListDeviceTests.cpp)
