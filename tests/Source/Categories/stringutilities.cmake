sw_add_test(StringCategoriesTests
  Source/Categories/StringCategoriesTests.cpp
  Source/Categories/URLCategoriesTests.cpp)

sw_add_device_test(ByteFormatterLocaleDeviceTests SOURCES Source/Categories/ByteFormatterLocaleDeviceTests.cpp)
