# Waiting on the replaceable clock.
sw_add_test(SWSleepTests Platform/SWSleepTests.cpp)
