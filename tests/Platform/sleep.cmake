# Waiting on the replaceable clock.
sw_add_layer_test(SWSleepTests LAYERS sw_foundation SOURCES Platform/SWSleepTests.cpp)
