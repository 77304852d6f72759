# Upload and download throughput of the file-transfer service over HTTPS on loopback beside curl, against the
# Node test peer's back end, with the peak resident memory of each transfer.
if(TARGET orvanta_backend_http AND TARGET orvanta_filetransfer)
  add_executable(file_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/file_transfer_bench.cpp)
  target_link_libraries(file_transfer_bench PRIVATE
    orvanta_filetransfer orvanta_backend_http orvanta_backend orvanta_config orvanta_platform_net)
  target_compile_definitions(file_transfer_bench PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
