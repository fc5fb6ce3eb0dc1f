# Reading receive logs against the plain read speed of the same file.
add_executable(core_reader_bench core_reader_bench.cpp)
target_link_libraries(core_reader_bench PRIVATE hkcore hktelemetrygen benchmark::benchmark)
# One thread making the CSV and JSON lines of decoded beacons.
add_executable(line_format_bench line_format_bench.cpp)
target_link_libraries(line_format_bench PRIVATE hkexport hktelemetrygen benchmark::benchmark)
