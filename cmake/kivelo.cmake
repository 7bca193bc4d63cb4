# Shared helpers for the layer libraries and the tests.

set(KIVELO_WARNINGS -Wall -Wextra -Wpedantic)
if(KIVELO_WERROR)
  list(APPEND KIVELO_WARNINGS -Werror)
endif()

# Layers compile as unity builds: the source files of one folder (up to ten at a time) in one
# compiler run, so the Qt, QCoro and standard headers are parsed and their templates instantiated
# once per batch instead of once per file. Names private to a file (anonymous namespaces, static
# functions) must then be unique within its folder. Batches follow folders, so a new file can only
# clash with its neighbours; a file that can't be batched is marked SKIP_UNITY_BUILD_INCLUSION.
option(KIVELO_UNITY_BUILD "Compile each source folder as one batch" ON)
set(KIVELO_UNITY_BATCH_SIZE 10 CACHE STRING "Most source files in one unity batch")

function(kivelo_unity_groups target sources)
  set(cpp_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      list(APPEND cpp_sources "${source}")
    endif()
  endforeach()
  list(SORT cpp_sources)
  set(previous_dir "")
  set(count 0)
  set(batch 0)
  foreach(source IN LISTS cpp_sources)
    get_filename_component(dir "${source}" DIRECTORY)
    if(NOT dir STREQUAL previous_dir)
      set(previous_dir "${dir}")
      set(count 0)
      math(EXPR batch "${batch} + 1")
    elseif(count EQUAL KIVELO_UNITY_BATCH_SIZE)
      set(count 0)
      math(EXPR batch "${batch} + 1")
    endif()
    math(EXPR count "${count} + 1")
    set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "batch${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A coroutine frame holding a file-local type (a logging category) is reported when that file is
  # included into a batch, although the type stays private to the batch as it was to the file.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# One precompiled header (cmake/precompiled/kivelo_pch.h: standard, Qt and QCoro headers) built
# once and reused by every layer and test: the library headers are most of what each compiler run
# parses (a page test reads about 230,000 lines of them against 6,000 of its own).
# With clang it is loaded lazily and costs almost nothing per unit; GCC maps the whole 230 MB header
# into every compiler run, which costs more system time than the parsing it saves (a clean build:
# 1,199 s system with it, 695 s without), so it is on for clang only unless asked for.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(kivelo_pch_default ON)
else()
  set(kivelo_pch_default OFF)
endif()
option(KIVELO_PRECOMPILED_HEADERS "Parse the common library headers once per build" ${kivelo_pch_default})
if(KIVELO_PRECOMPILED_HEADERS)
  add_library(kivelo_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/precompiled/kivelo_pch.cpp")
  # Only the libraries' include folders, not the libraries: linking them would define QT_WIDGETS_LIB
  # and the like, and GCC refuses a precompiled header in a file compiled without the same macros.
  foreach(lib Qt6::Platform Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network)
    if(TARGET ${lib})
      target_include_directories(kivelo_pch SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
  endforeach()
  set_target_properties(kivelo_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # -Wpedantic changes the predefined macros, so the header is built with the warnings its users have.
  target_compile_options(kivelo_pch PRIVATE ${KIVELO_WARNINGS}
                         $<$<CXX_COMPILER_ID:Clang>:-Xclang -fno-pch-timestamp>)
  target_precompile_headers(kivelo_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/precompiled/kivelo_pch.h")
  set_target_properties(kivelo_pch PROPERTIES AUTOMOC OFF)
endif()
function(kivelo_use_pch target)
  if(KIVELO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM kivelo_pch)
  endif()
endfunction()

# moc runs through cmake/precompiled/moc.sh.in, which hides the library include folders from it
# (the same output, twenty times faster).
get_target_property(KIVELO_QT_MOC Qt6::moc IMPORTED_LOCATION)
configure_file("${PROJECT_SOURCE_DIR}/cmake/precompiled/moc.sh.in" "${PROJECT_BINARY_DIR}/kivelo-moc" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
function(kivelo_use_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${PROJECT_BINARY_DIR}/kivelo-moc")
endfunction()

# A target's moc step need not wait until the libraries it links are built (moc reads headers
# only); the one generated header set, the localized texts, is waited for explicitly. This lets
# every layer compile at once instead of one after another.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# kivelo_layer(<name> [NO_UNITY] [DEPS <targets>...])
# One static library per source folder, named kivelo_<name>. Sources are picked up from the folder
# (recursively), so adding a file never means editing a list. Headers are included from src/
# as "layer/file.h".
function(kivelo_layer name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(resources ${sources})
  list(FILTER resources INCLUDE REGEX "\\.qrc$")
  list(FILTER sources EXCLUDE REGEX "\\.qrc$")
  set(target kivelo_${name})
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE ${KIVELO_WARNINGS})
    kivelo_use_pch(${target})
    kivelo_use_moc(${target})
    if(KIVELO_UNITY_BUILD AND NOT ARG_NO_UNITY)
      kivelo_unity_groups(${target} "${sources}")
    endif()
    if(NOT name STREQUAL "i18n")
      set_target_properties(${target} PROPERTIES AUTOGEN_TARGET_DEPENDS kivelo_i18n_generated)
    endif()
    if(resources)
      kivelo_layer_resources(${target} ${resources})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(kivelo::${name} ALIAS ${target})
  if(has_cpp)
    # AUTOMOC does not notice a header that joins an existing target in an incremental build
    # (its info file changes, but nothing depends on it). Naming the autogen folder after the
    # source list gives a changed list a fresh folder, so moc runs over every header again.
    list(JOIN sources ";" sources_text)
    string(SHA1 sources_hash "${sources_text}")
    string(SUBSTRING "${sources_hash}" 0 10 sources_hash)
    set_target_properties(${target} PROPERTIES
      AUTOGEN_BUILD_DIR "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/${sources_hash}")
  endif()
endfunction()

# kivelo_layer_resources(<layer target> <qrc files>...)
# A layer's Qt resource files, compiled in an object library of their own that the layer's archive
# takes in. In the layer itself rcc would wait until every library the layer links is built, and
# the layer's sources would wait for rcc.
function(kivelo_layer_resources target)
  set(resources_target ${target}_resources)
  if(NOT TARGET ${resources_target})
    add_library(${resources_target} OBJECT)
    target_link_libraries(${resources_target} PRIVATE Qt6::Core)
    set_target_properties(${resources_target} PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${target} PRIVATE ${resources_target})
  endif()
  target_sources(${resources_target} PRIVATE ${ARGN})
endfunction()

# kivelo_test(<name> SOURCES <files>... [LIBS <targets>...] [LABELS <labels>...]
#             [DEFINITIONS <name=value>...] [DEPENDS <targets>...])
# A QtTest class registered with CTest under <name>. GUI tests run on the offscreen platform; tests
# labelled "backend" need the stand-in that scripts/test starts (its URLs come in the environment).
#
# The classes of one test folder are compiled together, in unity batches like the layers (so names
# private to a test file must be unique in its folder), into one object library,
# kivelo_<folder>_test_objects, and linked into one executable, kivelo_<folder>_tests (see
# tests/common/grouped_test.h); CTest runs each class in a process of its own with
# `kivelo_<folder>_tests <TestClass>`. DEFINITIONS are set on the test's own sources only (which
# keeps them out of the batches); DEPENDS are built before the folder's tests. A source with its
# own main() instead of QTEST_MAIN gets an executable of its own, named <name>.
function(kivelo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;DEFINITIONS;DEPENDS" ${ARGN})
  set(test_class "")
  set(has_main FALSE)
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.cpp$" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
      file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" lines REGEX "^(QTEST_[A-Z_]*MAIN\\(|int main\\()")
      foreach(line IN LISTS lines)
        if(line MATCHES "^QTEST_[A-Z_]*MAIN\\(([^)]+)\\)")
          set(test_class "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^int main\\(")
          set(has_main TRUE)
        endif()
      endforeach()
    endif()
  endforeach()
  if(NOT test_class AND NOT has_main)
    message(FATAL_ERROR "kivelo_test(${name}): no QTEST_MAIN(<class>) or main() found in its sources")
  endif()

  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  if(test_class)
    set(target "kivelo_${folder}_test_objects")
    set(runner "kivelo_${folder}_tests")
    if(NOT TARGET ${target})
      add_library(${target} OBJECT)
      target_link_libraries(${target} PUBLIC kivelo_test_support)
      kivelo_test_target_options(${target})
      if(KIVELO_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                              UNITY_BUILD_BATCH_SIZE ${KIVELO_UNITY_BATCH_SIZE})
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
      endif()
      add_executable(${runner} $<TARGET_OBJECTS:kivelo_test_main>)
      target_link_libraries(${runner} PRIVATE ${target} kivelo_test_support Qt6::Widgets kivelo::foundation)
      set_target_properties(${runner} PROPERTIES AUTOMOC OFF)
    endif()
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    set(command ${runner} ${test_class})
  else()
    set(target ${name})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC kivelo_test_support)
    kivelo_test_target_options(${target})
    set(command ${name})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  if(ARG_DEFINITIONS)
    foreach(source IN LISTS ARG_SOURCES)
      if(source MATCHES "\\.cpp$")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
      endif()
    endforeach()
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()

  add_test(NAME ${name} COMMAND ${command})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Each test gets a home and cache of its own, emptied at every configure (scripts/test configures
  # on every run), so no test reads or writes the user's real settings, secrets or cached pictures.
  set(home "${PROJECT_BINARY_DIR}/test-homes/${name}")
  file(REMOVE_RECURSE "${home}")
  file(MAKE_DIRECTORY "${home}/cache" "${home}/config" "${home}/data" "${home}/state")
  set(home_env "HOME=${home};XDG_CACHE_HOME=${home}/cache;XDG_CONFIG_HOME=${home}/config"
               "XDG_DATA_HOME=${home}/data;XDG_STATE_HOME=${home}/state")
  list(JOIN home_env ";" home_env)
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KIVELO_SCREENSHOT_DIR=${PROJECT_BINARY_DIR}/screenshots;KIVELO_SOURCE_DIR=${PROJECT_SOURCE_DIR};${home_env}"
    TIMEOUT 300)
  if("backend" IN_LIST ARG_LABELS)
    # The stand-in's database is shared: backend tests take turns.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK devbackend)
  endif()
endfunction()

# What every test target compiles with: the warnings, the QtTest wrappers, the shared precompiled
# header and the quick moc.
function(kivelo_test_target_options target)
  target_compile_options(${target} PRIVATE ${KIVELO_WARNINGS})
  kivelo_use_qtest_shim(${target})
  kivelo_use_pch(${target})
  kivelo_use_moc(${target})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so a new layer or
# test folder is one new file, not an edit of a shared list.
function(kivelo_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# What every test links: QtTest and the tests' include folder.
add_library(kivelo_test_support INTERFACE)
target_link_libraries(kivelo_test_support INTERFACE Qt6::Test)
target_include_directories(kivelo_test_support INTERFACE "${PROJECT_SOURCE_DIR}/tests")

# The QtTest wrappers of tests/common/qtest_shim, searched before Qt's own headers (as system
# headers, like Qt's, since they use #include_next).
function(kivelo_use_qtest_shim target)
  target_include_directories(${target} SYSTEM BEFORE PRIVATE
    "${PROJECT_SOURCE_DIR}/tests/common/qtest_shim/module" "${PROJECT_SOURCE_DIR}/tests/common/qtest_shim/root")
endfunction()

# The runner's main(), compiled once for every folder's executable.
add_library(kivelo_test_main OBJECT "${PROJECT_SOURCE_DIR}/tests/common/grouped_test_main.cpp")
# It links the foundation for the test clock setting (KIVELO_TEST_CLOCK).
target_link_libraries(kivelo_test_main PRIVATE kivelo_test_support Qt6::Widgets kivelo::foundation)
target_compile_options(kivelo_test_main PRIVATE ${KIVELO_WARNINGS})
kivelo_use_qtest_shim(kivelo_test_main)
kivelo_use_pch(kivelo_test_main)
set_target_properties(kivelo_test_main PROPERTIES AUTOMOC OFF)
