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

# The entry-point names of a module library, in table order, read from its X-macro table header
# (the lines "X(Name, ...").
function(tk58_module_entry_points header out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  # Read whole: a line's continuation backslash would escape CMake's list separator.
  file(READ ${header} text)
  string(REGEX MATCHALL "\n[ \t]*X\\([A-Za-z_][A-Za-z0-9_]*," starts "${text}")
  set(names)
  foreach(start ${starts})
    string(REGEX REPLACE "^\n[ \t]*X\\(([A-Za-z0-9_]+),$" "\\1" name "${start}")
    list(APPEND names ${name})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no entry points in ${header}")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# A test fake of module library NAME, built from SOURCE (which defines every entry point of HEADER's
# table) into build/tests/FOLDER/all/NAME.so, and once per entry point E into
# build/tests/FOLDER/no_E/NAME.so, where E is kept out of the exported symbols.
function(tk58_add_fake_module name source header folder)
  tk58_module_entry_points(${header} entry_points)
  # Compiled once; only the exported symbols differ from variant to variant.
  add_library(Fake${name}_objects OBJECT ${source})
  target_link_libraries(Fake${name}_objects PRIVATE Platform)
  foreach(variant all ${entry_points})
    set(target Fake${name}_${variant})
    add_library(${target} MODULE $<TARGET_OBJECTS:Fake${name}_objects>)
    target_link_libraries(${target} PRIVATE Platform)
    if(variant STREQUAL "all")
      set(out all)
    else()
      set(out no_${variant})
      set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
      file(CONFIGURE OUTPUT ${script} CONTENT "{ global: *; local: ${variant}; };\n")
      target_link_options(${target} PRIVATE -Wl,--version-script=${script})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder}/${out})
  endforeach()
endfunction()
