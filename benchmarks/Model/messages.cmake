# The attachments step's read of the messages database, on the populated
# device's and on databases made for it: build target run_messages-database-bench.
sw_add_device_benchmark(messages-database-bench IOS 13.0 DEVICE_OPTIONS --populate
  SOURCES Model/MessagesDatabaseBenchmark.cpp)
