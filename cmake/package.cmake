# `make package`: a Debian package of what `cmake --install` installs, under
# /usr. Its dependencies come from dpkg-shlibdeps, not from a list kept here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvntut8)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(QVN_PACKAGE_MAINTAINER "qvntut8 developers <qvntut8@example.org>" CACHE STRING
    "The package's maintainer: a name and an address that reaches them")
set(CPACK_PACKAGE_CONTACT ${QVN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person maze ray caster with exact integer arithmetic")
set(CPACK_PACKAGE_DESCRIPTION "qvntut8 walks one player through a 100 x 100 grid of textured walls with
sliding doors and a cast floor and ceiling, drawn at 320 x 200 in 256
colours, with a normal and an icy way to walk. Every frame is bit-exact:
the same key presses give the same pictures on every machine.

qvntool makes and checks levels and pictures, plays key scripts headless,
and draws and times frames.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section's programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# What every Debian package carries beside its files.
set(QVN_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
add_custom_command(OUTPUT ${QVN_PACKAGE_DOC}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QVN_PACKAGE_DOC}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/data/package/changelog
          ${QVN_PACKAGE_DOC}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/package/changelog
  VERBATIM)
add_custom_target(package-doc ALL DEPENDS ${QVN_PACKAGE_DOC}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${QVN_PACKAGE_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qvntut8)
include(CPack)
