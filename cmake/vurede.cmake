# The building blocks of the tree, and how its layers fit together.
#
# Layers, one direction only (a folder uses only what lies below it):
#   programs/  ->  shell/, ics/  ->  the subsystems  ->  toolkit/  ->  platform/
# shell/ is the main program's, ics/ vurede-ics's (iCalendar files and the CalDAV sync); the two
# never include each other. The subsystems are book/, calendar/, printing/, settings/,
# helpviewer/, hwinfo/, installer/. Among them, only the pairs in the allowed list of
# tools/check-layers may include one another; that list names each pair with its reason.
#
# A folder's library names exactly the libraries it includes from, none more, none less:
#   vurede_library(vurede_printing DEPENDS vurede_book vurede_settings vurede_toolkit vurede_platform)
#   vurede_unit_tests(printing_tests DEPENDS vurede_printing)
# The unit tests link only their own folder's library (and through it what lies below). A new
# subsystem folder:
#   1. add_subdirectory(newfolder) in the root CMakeLists.txt, among the subsystems;
#   2. newfolder/CMakeLists.txt with the two lines above, DEPENDS naming each folder its .cpp and
#      .h files include (vurede_toolkit, vurede_platform, and a sideways subsystem only when the
#      allowed list of tools/check-layers names the pair);
#   3. the folder's layer in the table at the top of tools/check-layers.
# The ctest test "include_layers" (tools/check-layers) fails on an #include that crosses the layers
# upward or sideways outside the allowed list, and on a DEPENDS line that does not say what the
# folder's sources include.

# vurede_library(NAME DEPENDS ...): one static library from every .cpp of the folder.
function(vurede_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder without code yet still gives a library, so that every link line stays the same.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# vurede_unit_tests(NAME DEPENDS ...): one GoogleTest program from tests/*_test.cpp of the folder,
# labelled "unit" (these also run under the sanitizers). DEPENDS is the folder's own library.
function(vurede_unit_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(NOT VUREDE_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VUREDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VUREDE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 30)
endfunction()

# vurede_program(TARGET [OUTPUT_NAME NAME] DEPENDS ...): the program from programs/TARGET/*.cpp
# (or programs/NAME/ when OUTPUT_NAME is given), installed under PREFIX/lib/vurede. Nothing when
# the folder has no code yet.
function(vurede_program target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "DEPENDS" ${ARGN})
  set(program ${target})
  if(ARG_OUTPUT_NAME)
    set(program ${ARG_OUTPUT_NAME})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${program}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
  # The C++ run-time linked in: a shared libstdc++ alone costs about a megabyte of resident
  # memory, more than the whole appointment book.
  if(NOT VUREDE_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  # Only the shared libraries that are used: each one more costs every start its loading and
  # relocation. The compiler driver adds libm to every link; it stays out unless a program calls it.
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  install(TARGETS ${target} RUNTIME DESTINATION ${VUREDE_PROGRAM_DIR})
endfunction()
