# Layers are globbed so that adding a file needs no edit here: every .cpp/.h under a layer's folder
# (outside tests/ and bench/) goes into its static library; tests/**/<x>_test.cpp and
# bench/<x>_bench.cpp become executables. Every include is written from the repository root, the
# one include path all targets share.

set(LUMO_PG_DIR ${CMAKE_BINARY_DIR}/pgtest)

# platform/db/internal holds the data-access layer's private parts; only the layer itself and its
# white-box tests (platform/tests/db) may include them.
function(lumo_check_private_includes)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/platform/*.cpp ${CMAKE_SOURCE_DIR}/platform/*.h
       ${CMAKE_SOURCE_DIR}/foundation/*.cpp ${CMAKE_SOURCE_DIR}/foundation/*.h
       ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h
       ${CMAKE_SOURCE_DIR}/worker/*.cpp ${CMAKE_SOURCE_DIR}/worker/*.h
       ${CMAKE_SOURCE_DIR}/forms/*.cpp ${CMAKE_SOURCE_DIR}/forms/*.h
       ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h)
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    if(rel MATCHES "^platform/(db|tests/db)/")
      continue()
    endif()
    file(STRINGS ${f} hits REGEX "#[ \t]*include[ \t]*[\"<][^\">]*platform/db/internal/")
    if(hits)
      message(FATAL_ERROR "${rel} includes a private header of the data-access layer: ${hits}")
    endif()
  endforeach()
endfunction()

function(lumo_layer name)
  # TEST_DEPS: what the layer's tests and benchmarks link besides the layer and the base test support.
  cmake_parse_arguments(L "WIDGETS" "" "DEPS;PRIVATE_DEPS;EXCLUDE;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/${name}/(.*/)?(tests|bench)/")
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    # A layer whose folder holds no code yet has nothing to build.
    return()
  endif()
  if(LUMO_SHARED_LAYERS)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  # The moc step reruns only when a header it already knew changes, so a header added by a pull
  # would go unseen in an existing build folder (undefined vtables at link time). When the glob
  # finds a different set of files, the step's stamp is removed so that it runs again.
  set(list_file ${CMAKE_BINARY_DIR}/lumo_files/${name}.txt)
  string(REPLACE ";" "\n" file_list "${srcs}")
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL "${file_list}\n")
    file(WRITE ${list_file} "${file_list}\n")
    file(REMOVE ${CMAKE_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  if(L_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${L_PRIVATE_DEPS})
  endif()
  if(L_WIDGETS)
    # Only the layer and its tests see the widget headers; dependants link it but cannot include it.
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  target_compile_definitions(${name} PUBLIC
    LUMO_VERSION="${PROJECT_VERSION}" LUMO_VERSION_PREFIX_K="${LUMO_VERSION_PREFIX_K}"
    LUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

  # tests/<sub>/<file>_test.cpp becomes <layer>_<sub>_<file>_test (sub folders joined by "_").
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/tests/*_test.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(tn ${t} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${name}/tests ${t})
    get_filename_component(sub ${rel} DIRECTORY)
    string(REPLACE "/" "_" sub "${sub}")
    if(sub)
      set(exe ${name}_${sub}_${tn})
    else()
      set(exe ${name}_${tn})
    endif()
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE ${name} lumo_testsupport ${L_TEST_DEPS} GTest::gtest_main
                          GTest::gmock Qt6::Test)
    if(tn MATCHES "_gui_test$" OR L_WIDGETS)
      target_link_libraries(${exe} PRIVATE Qt6::Widgets)
    endif()
    if(name STREQUAL "platform")
      # The layer's own white-box tests reach its private parts.
      target_link_libraries(${exe} PRIVATE ${L_PRIVATE_DEPS})
    endif()
    add_test(NAME ${exe} COMMAND ${exe})
    set(env "LUMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "QT_QPA_PLATFORM=offscreen"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(tn MATCHES "_db_test$")
      set_tests_properties(${exe} PROPERTIES LABELS db FIXTURES_REQUIRED lumo_db)
      list(APPEND env "LUMO_PG_DIR=${LUMO_PG_DIR}")
    elseif(tn MATCHES "_gui_test$")
      set_tests_properties(${exe} PROPERTIES LABELS gui)
    else()
      set_tests_properties(${exe} PROPERTIES LABELS unit)
    endif()
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  endforeach()

  if(benchmark_FOUND)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/bench/*_bench.cpp)
    foreach(b IN LISTS benches)
      get_filename_component(bn ${b} NAME_WE)
      add_executable(${name}_${bn} ${b})
      target_link_libraries(${name}_${bn} PRIVATE ${name} lumo_testsupport ${L_TEST_DEPS}
                            benchmark::benchmark)
      if(name STREQUAL "platform")
        target_link_libraries(${name}_${bn} PRIVATE ${L_PRIVATE_DEPS})
      endif()
    endforeach()
  endif()
endfunction()

# The private cluster and its template databases, started once per ctest run for the db tests.
function(lumo_db_fixture)
  add_test(NAME db_cluster_setup COMMAND ${CMAKE_SOURCE_DIR}/scripts/testdb setup ${LUMO_PG_DIR})
  set_tests_properties(db_cluster_setup PROPERTIES FIXTURES_SETUP lumo_db LABELS db TIMEOUT 300)
  add_test(NAME db_cluster_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/testdb stop ${LUMO_PG_DIR})
  set_tests_properties(db_cluster_stop PROPERTIES FIXTURES_CLEANUP lumo_db LABELS db)
endfunction()
