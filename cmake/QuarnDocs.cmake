# Reference documentation of the public headers from their /// comments:
# cmake --build <build> --target docs, when Doxygen is installed.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target")
  return()
endif()

set(QUARN_DOCUMENTED_LAYERS Math Geometry Collision)
if(QUARN_GRAPHICS)
  list(APPEND QUARN_DOCUMENTED_LAYERS Rendering Simulation)
endif()
list(TRANSFORM QUARN_DOCUMENTED_LAYERS PREPEND ${PROJECT_SOURCE_DIR}/Quarn/ OUTPUT_VARIABLE QUARN_DOCUMENTED_DIRS)

set(DOXYGEN_PROJECT_NAME Quarn)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/docs)
set(DOXYGEN_FILE_PATTERNS *.h)
# Shown as a user includes them: "Quarn/Math/Vector3.h".
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR} ${QUARN_GENERATED_INCLUDE_DIR})
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR} ${QUARN_GENERATED_INCLUDE_DIR})
set(DOXYGEN_SHOW_INCLUDE_FILES YES)
# Only the installed API: Detail folders hold the library's internals.
set(DOXYGEN_EXCLUDE_PATTERNS */Detail/*)
set(DOXYGEN_EXCLUDE_SYMBOLS Quarn::Detail)
# A member group (/// @name ... ///@{ ... ///@}) shares its first documented
# member's comment: copy and move operations, operators and accessors are
# described once for the family.
set(DOXYGEN_DISTRIBUTE_GROUP_DOC YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_NO_PARAMDOC NO)
doxygen_add_docs(docs
  ${QUARN_DOCUMENTED_DIRS} ${QUARN_GENERATED_INCLUDE_DIR}/Quarn/Version.h
  COMMENT "Writing the reference documentation to ${PROJECT_BINARY_DIR}/docs/html"
)
