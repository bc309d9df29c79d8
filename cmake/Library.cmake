include(${CMAKE_CURRENT_LIST_DIR}/CodeModule.cmake)

# One library target per folder: its sources are the .cpp files beside its headers. Each is also known as
# hgame::<name without the hgame_ prefix>, the name the installed package exports, so in-tree users and a
# game's own build spell it the same; scripts/check-layers reads the DEPS given here.
include(GNUInstallDirs)

set(HGAME_WARNINGS -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports overlaps inside libstdc++'s own string code at -O2 and above (a known false positive).
  list(APPEND HGAME_WARNINGS -Wno-restrict)
endif()

# Headers install below include/hgame, keeping their repository paths, so "engine/core/log.h" reads the
# same in and out of the tree without spreading top-level folders over a shared include directory.
set(HGAME_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/hgame)

# Gives target its hgame:: alias and export name and puts it in the installed package.
function(hgame_export target)
  string(REGEX REPLACE "^hgame_" "" export_name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  add_library(hgame::${export_name} ALIAS ${target})
  install(TARGETS ${target} EXPORT hgameTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          FILE_SET HEADERS DESTINATION ${HGAME_INSTALL_INCLUDEDIR})
endfunction()

function(hgame_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hgame_library(${target}): unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_compile_options(${target} PRIVATE ${HGAME_WARNINGS})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_sources(${target} ${scope} FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${headers})
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<INSTALL_INTERFACE:${HGAME_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} ${scope} cxx_std_20)
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
  hgame_export(${target})
  set_property(GLOBAL APPEND PROPERTY HGAME_LIBRARIES ${target})
endfunction()

# The code of a program (the app, its sample game): no library and nothing exported, yet its files keep the
# layering like a library's (scripts/check-layers reads the DEPS) and its headers, in any subfolder, go to
# the header check. Sets <name>_DEPS for the program's targets to link.
function(hgame_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set_property(GLOBAL APPEND PROPERTY HGAME_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY HGAME_PROGRAM_${name}_HEADERS ${headers})
  set_property(GLOBAL PROPERTY HGAME_PROGRAM_${name}_DEPS ${ARG_DEPS})
  set(${name}_DEPS ${ARG_DEPS} PARENT_SCOPE)
endfunction()

# A name for a set of libraries (hgame_engine: every engine library); it owns no files.
function(hgame_library_group target)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${ARGN})
  hgame_export(${target})
endfunction()

# A test executable made of the .cpp files of one tests/ folder.
function(hgame_test target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${HGAME_WARNINGS})
  target_link_libraries(${target} PRIVATE hgame_test_support ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Parameterised cases are named by their suite's name generator, not by the printed parameter values.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()

# Compiles every header of the libraries, the programs and the tests' support code alone, one generated source
# each, so a header that leans on what its includer happened to include first fails here. Not part of
# the default build: `cmake --build --preset dev --target hgame_header_check`.
function(hgame_header_check_of name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(checks)
  foreach(header ${ARG_HEADERS})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    set(check ${PROJECT_BINARY_DIR}/header_check/${rel}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${rel}\"\n")
    list(APPEND checks ${check})
  endforeach()
  if(checks)
    add_library(${name}_header_check OBJECT EXCLUDE_FROM_ALL ${checks})
    target_compile_options(${name}_header_check PRIVATE ${HGAME_WARNINGS})
    target_link_libraries(${name}_header_check PRIVATE ${ARG_LINK})
    add_dependencies(hgame_header_check ${name}_header_check)
  endif()
endfunction()

function(hgame_header_check)
  add_custom_target(hgame_header_check)
  get_property(libraries GLOBAL PROPERTY HGAME_LIBRARIES)
  foreach(library ${libraries})
    get_target_property(headers ${library} HEADER_SET)
    if(headers)
      hgame_header_check_of(${library} HEADERS ${headers} LINK ${library})
    endif()
  endforeach()
  get_property(programs GLOBAL PROPERTY HGAME_PROGRAMS)
  foreach(program ${programs})
    get_property(headers GLOBAL PROPERTY HGAME_PROGRAM_${program}_HEADERS)
    get_property(deps GLOBAL PROPERTY HGAME_PROGRAM_${program}_DEPS)
    hgame_header_check_of(${program} HEADERS ${headers} LINK ${deps})
  endforeach()
  if(TARGET hgame_test_support)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.h)
    list(FILTER headers EXCLUDE REGEX "/tests/(consumer|scripts)/")
    hgame_header_check_of(hgame_tests HEADERS ${headers} LINK hgame_test_support ${libraries})
    # Test headers may use the definitions their test executable is compiled with (paths of built modules).
    foreach(tests hgame_launcher_tests hgame_tools_tests hgame_app_tests)
      if(TARGET ${tests} AND TARGET hgame_tests_header_check)
        target_compile_definitions(hgame_tests_header_check
                                   PRIVATE $<TARGET_PROPERTY:${tests},COMPILE_DEFINITIONS>)
      endif()
    endforeach()
  endif()
endfunction()
