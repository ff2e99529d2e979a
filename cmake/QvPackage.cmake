# Helpers shared by every package: one library target per package, its tests and its benchmarks.

set(QV_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${QV_TEST_HOME}/Documents ${QV_TEST_HOME}/Downloads ${QV_TEST_HOME}/.config)

function(qv_apply_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # GCC 12 at -O3 takes libstdc++'s own string concatenation ("x" + std::string) for an
  # overlapping copy (-Wrestrict); the compiler's fault, mended in GCC 13. Only the -O3 build
  # meets it, so the other build types keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  # A unity build (CMAKE_UNITY_BUILD, the test command's builds) compiles each source as an
  # include of a merged file, so GCC takes every type of a source's unnamed namespace that a class
  # of a named one uses for a header's and warns; builds of single sources keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
                           $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
  endif()
  if(QV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# mold links the many test programs several times faster than the default linker, most of all
# with debug information; used when installed (scripts/setup.sh installs it), else the default.
find_program(QV_MOLD mold)
if(QV_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold QV_LINKER_MOLD)
  if(QV_LINKER_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()

# The fuzz build (clang, a build folder of its own): every library and program is compiled with
# libFuzzer's coverage feedback and with AddressSanitizer and UndefinedBehaviorSanitizer, so that
# a fuzz target is guided by, and checks, the code it reaches and not only its own harness. Only
# the fuzz targets link libFuzzer's main().
option(QV_BUILD_FUZZERS "Build the libFuzzer targets, with everything instrumented (clang)" OFF)
if(QV_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# qv_add_package_library(pkg_x SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Creates the library pkg_x with the alias qv::x (the name without its "pkg_" prefix).
function(qv_add_package_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  string(REGEX REPLACE "^pkg_" "" short ${name})
  add_library(qv::${short} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  qv_apply_compile_options(${name})
  if(QV_TEST_LABEL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# qv_add_package_tests(pkg_x SOURCES ... [LIBS ...] [LABELS ...] [NO_QT | QT_CORE]
#                      [TIMEOUT seconds])
# One GoogleTest executable pkg_x_tests. By default its main() builds a QApplication on the
# offscreen platform (qv::test_support); QT_CORE builds a QCoreApplication and links no widgets
# (qv::test_support_core); NO_QT uses GoogleTest's own main. Tests run with a
# private HOME that holds Documents and Downloads, never the machine's own. TIMEOUT gives each
# test longer than ctest's default, for tests that wait on the office suite.
function(qv_add_package_tests name)
  cmake_parse_arguments(ARG "NO_QT;QT_CORE" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(QV_TEST_LABEL AND NOT QV_TEST_LABEL IN_LIST ARG_LABELS)
    return()
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${name} ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_NO_QT)
    target_link_libraries(${target} PRIVATE GTest::gtest_main qv::test_headers)
  elseif(ARG_QT_CORE)
    target_link_libraries(${target} PRIVATE qv::test_support_core)
  else()
    target_link_libraries(${target} PRIVATE qv::test_support)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                               ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE
                             QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  qv_apply_compile_options(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests flattens list-valued PROPERTIES (a second label or environment entry
  # would become a property name), so the labels and the environment are set by a file that
  # ctest includes after the discovered tests, on the list of their names.
  set(labels ${name} ${ARG_LABELS})
  set(environment "QT_QPA_PLATFORM=offscreen;HOME=${QV_TEST_HOME};XDG_CONFIG_HOME=${QV_TEST_HOME}/.config;XDG_DATA_HOME=${QV_TEST_HOME}/.local/share;LC_ALL=C.UTF-8")
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${properties_file}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
    "    LABELS \"${labels}\"\n"
    "    ENVIRONMENT \"${environment}\")\n")
  if(ARG_TIMEOUT)
    file(APPEND ${properties_file}
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES TIMEOUT ${ARG_TIMEOUT})\n")
  endif()
  file(APPEND ${properties_file} "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# qv_add_package_bench(name SOURCES ... [LIBS ...]): a benchmark or timed tool under bench/.
function(qv_add_package_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QV_BUILD_BENCHMARKS OR QV_TEST_LABEL)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  qv_apply_compile_options(${name})
endfunction()

# qv_add_package_fuzzer(name SOURCES ... [LIBS ...] [TOOL]): a libFuzzer target of the package,
# built only with QV_BUILD_FUZZERS; TOOL makes a plain program instead (a seed corpus writer).
# Both see the package's src/ and tests/ folders.
function(qv_add_package_fuzzer name)
  cmake_parse_arguments(ARG "TOOL" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QV_BUILD_FUZZERS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_TOOL)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                             ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
                             QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  qv_apply_compile_options(${name})
endfunction()

# qv_add_gallery_pages(SOURCES ... [LIBS ...]): a package's pages of the kit's gallery tool
# (kit_gallery). Each source registers its pages with QV_GALLERY_PAGES; the sources are compiled
# into the gallery program, which links LIBS. Keeps every package's pages in its own folder.
function(qv_add_gallery_pages)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(QV_TEST_LABEL)
    return()
  endif()
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY QV_GALLERY_SOURCES ${absolute})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QV_GALLERY_LIBS ${ARG_LIBS})
endfunction()
