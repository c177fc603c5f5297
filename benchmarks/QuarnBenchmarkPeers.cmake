# FCL, Bullet and Embree, when installed, are timed beside Quarn on the same inputs.
# They are looked for here only, by the benchmark programs that time them:
# nothing else in the project depends on them, and without them those
# programs time Quarn alone. Included by each such program's directory,
# since the peers' imported targets are visible only below where they are
# found.
find_package(fcl CONFIG QUIET)
find_package(embree 3 CONFIG QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BULLET QUIET IMPORTED_TARGET bullet)
endif()

get_property(quarn_peers_reported GLOBAL PROPERTY QUARN_BENCHMARK_PEERS_REPORTED)
if(NOT quarn_peers_reported)
  set_property(GLOBAL PROPERTY QUARN_BENCHMARK_PEERS_REPORTED TRUE)
  if(fcl_FOUND)
    message(STATUS "Benchmarks: timing FCL ${fcl_VERSION} beside Quarn")
  else()
    message(STATUS "Benchmarks: FCL not found (Debian package libfcl-dev), timing Quarn without it")
  endif()
  if(BULLET_FOUND)
    message(STATUS "Benchmarks: timing Bullet ${BULLET_VERSION} beside Quarn")
  else()
    message(STATUS "Benchmarks: Bullet not found (Debian package libbullet-dev), timing Quarn without it")
  endif()
  if(embree_FOUND)
    message(STATUS "Benchmarks: timing Embree ${embree_VERSION} beside Quarn")
  else()
    message(STATUS "Benchmarks: Embree 3 not found (Debian package libembree-dev), timing Quarn without it")
  endif()
endif()

# Adds a benchmark program's peer sources for the peers that were found.
function(quarn_add_benchmark_peers target)
  cmake_parse_arguments(PARSE_ARGV 1 PEERS "" "" "FCL;BULLET;EMBREE")
  if(fcl_FOUND AND PEERS_FCL)
    target_sources(${target} PRIVATE ${PEERS_FCL})
    target_link_libraries(${target} PRIVATE fcl)
  endif()
  if(BULLET_FOUND AND PEERS_BULLET)
    target_sources(${target} PRIVATE ${PEERS_BULLET})
    target_link_libraries(${target} PRIVATE PkgConfig::BULLET)
  endif()
  if(embree_FOUND AND PEERS_EMBREE)
    target_sources(${target} PRIVATE ${PEERS_EMBREE})
    target_link_libraries(${target} PRIVATE embree)
  endif()
endfunction()
