# Shared helpers. Folders are globbed so that adding a unit needs no edit of a shared CMake file.
include(GoogleTest)

# Every tests/<dir>/.../<name>_test.cpp becomes one test executable linked against the given support library.
function(tk58_add_unit_tests dir support)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${support} GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "TK58_BIN_DIR=${TK58_BIN_DIR}" TIMEOUT 300)
  endforeach()
endfunction()
