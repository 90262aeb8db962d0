# Reading 5,000 packages and the owners of 20,000 paths, the package tools
# timed apart from the parsing.
sw_add_device_benchmark(PackageListBenchmark IOS 13.0 SOURCES Model/PackageListBenchmark.cpp)
