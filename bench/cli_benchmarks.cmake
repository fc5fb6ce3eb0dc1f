# The batch decoder reading a KISS server on this machine that sends as fast as it can.
add_executable(kiss_tcp_bench kiss_tcp_bench.cpp)
target_link_libraries(kiss_tcp_bench PRIVATE hkcore)
add_dependencies(kiss_tcp_bench hkdecoder-cli)
target_compile_definitions(kiss_tcp_bench PRIVATE HK_CLI_PROGRAM="$<TARGET_FILE:hkdecoder-cli>")
# The archive: adding logs (SQLite and PostgreSQL), against the sqlite3 shell importing the same
# beacons as CSV; its size on disk; trends over a million beacons.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
add_executable(archive_bench archive_bench.cpp)
target_link_libraries(archive_bench PRIVATE hkarchive hktelemetrygen hkpostgrestestkit
                                            PkgConfig::BENCH_SQLITE3)
add_dependencies(archive_bench hkdecoder-cli)
target_compile_definitions(archive_bench PRIVATE HK_CLI_PROGRAM="$<TARGET_FILE:hkdecoder-cli>")
