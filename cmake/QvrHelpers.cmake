include(${CMAKE_CURRENT_LIST_DIR}/QvrBuildSpeed.cmake)

# qvr_library(<name> SOURCES ... LINKS ...)
# One static library per subsystem folder; PUBLIC include root is src/.
# A library that links Qt6::Widgets itself gets the widget headers
# precompiled, any other the core set.
function(qvr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if("Qt6::Widgets" IN_LIST ARG_LINKS)
    qvr_precompiled_headers(${name} widgets)
  else()
    qvr_precompiled_headers(${name} core)
  endif()
endfunction()

# qvr_test(<name> SOURCES ... LINKS ... [PLATFORM qpa-platform] [WRAPPER command...])
# GoogleTest executable registered with CTest. Tests are listed when ctest
# runs (not at build time) and run headless (PLATFORM, "offscreen" unless
# the tests need a screen of their own). WRAPPER runs the tests inside
# another program (a private D-Bus session, for one).
function(qvr_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;PLATFORM" "SOURCES;LINKS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WRAPPER)
    # Listing and running both go through it (GoogleTest's executor).
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_WRAPPER}")
  endif()
  target_link_libraries(${name} PRIVATE qvr_testsupport ${ARG_LINKS})
  qvr_test_precompiled_headers(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  # The discovered tests' ENVIRONMENT keeps one variable only (the discovery
  # script splits a list into properties); the tests' own main sets the rest.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT QT_QPA_PLATFORM=${ARG_PLATFORM})
endfunction()

# Adds every sub-folder of the current one that has a CMakeLists.txt.
function(qvr_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
