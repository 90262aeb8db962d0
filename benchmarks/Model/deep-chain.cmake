# A whole clean of a populated device with a deep chain of the mobile user's
# folders: run benchmarks/deep-chain-bench.sh, which starts deep-chain-bench
# inside a fresh device sandbox for each run. The run itself is
# clean-bench-run's.
add_executable(deep-chain-bench Model/DeepChainBench.cpp)
add_dependencies(deep-chain-bench clean-bench-run)
