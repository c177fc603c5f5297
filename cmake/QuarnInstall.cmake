# Install rules: the libraries (static, or shared with their versioned names
# and links when BUILD_SHARED_LIBS is on), their public headers under
# include/Quarn/<Layer> (each layer's HEADERS file set; Detail headers stay in
# the source tree, apart from the layout_detail_headers, which a public class
# holds by value), the CMake package (Quarn::Core and Quarn::Quarn) and the
# pkg-config files.
# Everything is found relative to the installed files, so a prefix can be
# moved or chosen at install time (cmake --install <build> --prefix <dir>).
include(CMakePackageConfigHelpers)

set(QUARN_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quarn)
set(QUARN_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Two export sets, so that a consumer of Quarn::Core alone never loads the
# target that needs the graphics packages.
install(TARGETS QuarnCore EXPORT QuarnCoreTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILE_SET generated_headers DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILE_SET layout_detail_headers DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(EXPORT QuarnCoreTargets NAMESPACE Quarn:: DESTINATION ${QUARN_CMAKE_INSTALL_DIR})

if(QUARN_GRAPHICS)
  install(TARGETS Quarn EXPORT QuarnTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  )
  install(EXPORT QuarnTargets NAMESPACE Quarn:: DESTINATION ${QUARN_CMAKE_INSTALL_DIR})
endif()

configure_package_config_file(cmake/QuarnConfig.cmake.in ${PROJECT_BINARY_DIR}/QuarnConfig.cmake
  INSTALL_DESTINATION ${QUARN_CMAKE_INSTALL_DIR}
)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuarnConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion
)
install(FILES ${PROJECT_BINARY_DIR}/QuarnConfig.cmake ${PROJECT_BINARY_DIR}/QuarnConfigVersion.cmake
  DESTINATION ${QUARN_CMAKE_INSTALL_DIR}
)

# The .pc files name their prefix relative to their own folder.
file(RELATIVE_PATH QUARN_PKGCONFIG_TO_PREFIX /prefix/${QUARN_PKGCONFIG_INSTALL_DIR} /prefix)
string(REGEX REPLACE "/$" "" QUARN_PKGCONFIG_TO_PREFIX ${QUARN_PKGCONFIG_TO_PREFIX})
configure_file(cmake/quarn-core.pc.in ${PROJECT_BINARY_DIR}/quarn-core.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quarn-core.pc DESTINATION ${QUARN_PKGCONFIG_INSTALL_DIR})
if(QUARN_GRAPHICS)
  configure_file(cmake/quarn.pc.in ${PROJECT_BINARY_DIR}/quarn.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/quarn.pc DESTINATION ${QUARN_PKGCONFIG_INSTALL_DIR})
endif()
