# The application registry and the container manager read device images of
# both container layouts (iOS 8 to 9.1, and 9.2 on).
foreach(ios 8.4 13.0)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(ApplicationRegistryTests_${suffix} IOS ${ios} SOURCES Platform/ApplicationRegistryTests.cpp)
endforeach()

# The registry's database of registered applications, in both layouts.
foreach(ios 8.4 13.0)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(RegistrationDatabaseTests_${suffix} IOS ${ios} SOURCES Platform/RegistrationDatabaseTests.cpp)
endforeach()
