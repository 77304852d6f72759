# Round trips and binary throughput of our Socket.IO client against the Node test peer; socketio_yardstick.js
# measures the npm socket.io-client the same way (run by the benchmark when bench/node_modules is installed).
if(TARGET orvanta_platform_socketio)
  add_executable(socketio_bench ${CMAKE_CURRENT_LIST_DIR}/socketio_bench.cpp)
  target_link_libraries(socketio_bench PRIVATE orvanta_platform_socketio)
  target_compile_definitions(socketio_bench PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
