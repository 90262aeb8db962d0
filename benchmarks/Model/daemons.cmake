# Reading the state of every launch daemon of the list through launchctl.
sw_add_device_benchmark(DaemonListBenchmark IOS 13.0 DEVICE_OPTIONS --daemons SOURCES Model/DaemonListBenchmark.cpp)
