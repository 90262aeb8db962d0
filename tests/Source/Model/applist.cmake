# The application catalogue: records on the host; loading, queries and
# exclusion masks inside devices of the old layout (installation cache) and
# of both container layouts (iOS 8 to 9.1, and 9.2 on).
sw_add_test(SWAppTests Source/Model/SWAppTests.cpp)
foreach(ios 7.1 8.4 13.0)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(SWAppListTests_${suffix} IOS ${ios} SOURCES Source/Model/SWAppListTests.cpp)
endforeach()
