# The batch decoder reading a KISS server on this machine that sends as fast as it can.
add_executable(kiss_tcp_bench kiss_tcp_bench.cpp)
target_link_libraries(kiss_tcp_bench PRIVATE hkcore)
add_dependencies(kiss_tcp_bench hkdecoder-cli)
target_compile_definitions(kiss_tcp_bench PRIVATE HK_CLI_PROGRAM="$<TARGET_FILE:hkdecoder-cli>")
