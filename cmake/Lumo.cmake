# Layers are globbed so that adding a file needs no edit here: every .cpp/.h of a layer's folder
# (outside tests/ and bench/) goes into its static library; tests/<x>_test.cpp and bench/<x>_bench.cpp
# become executables.

set(LUMO_PG_DIR ${CMAKE_BINARY_DIR}/pgtest)

function(lumo_layer name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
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
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/${name} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    target_compile_definitions(${name} PUBLIC
      LUMO_VERSION="${PROJECT_VERSION}" LUMO_VERSION_PREFIX_K="${LUMO_VERSION_PREFIX_K}"
      LUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/${name} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    target_compile_definitions(${name} INTERFACE
      LUMO_VERSION="${PROJECT_VERSION}" LUMO_VERSION_PREFIX_K="${LUMO_VERSION_PREFIX_K}"
      LUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/tests/*_test.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(tn ${t} NAME_WE)
    set(exe ${name}_${tn})
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE ${name} lumo_testsupport GTest::gtest_main GTest::gmock)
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
      target_link_libraries(${name}_${bn} PRIVATE ${name} lumo_testsupport benchmark::benchmark)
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
