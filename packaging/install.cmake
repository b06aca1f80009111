# Installation (program, menu entry, icons, AppStream metadata, manual page) and the Debian package.
include(GNUInstallDirs)

set(KOSTMO_APP_ID "de.kostmo.Kostmo")
set(KOSTMO_HOMEPAGE "https://kostmo.de/" CACHE STRING "Home page named in the AppStream metadata")
set(KOSTMO_SCREENSHOT_URL "https://kostmo.de/screenshot.png"
    CACHE STRING "Published copy of docs/screenshot.png, named in the AppStream metadata")
set(KOSTMO_MAINTAINER "Kostmo-Entwickler <kostmo@kostmo.de>" CACHE STRING "Maintainer of the Debian package")

set(pkg ${CMAKE_CURRENT_LIST_DIR})
configure_file(${pkg}/${KOSTMO_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${KOSTMO_APP_ID}.metainfo.xml @ONLY)

# Debian wants the changelog and the manual page compressed, without a time stamp.
find_program(GZIP gzip REQUIRED)
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
set(manpage_gz ${CMAKE_BINARY_DIR}/kostmo.1.gz)
add_custom_command(OUTPUT ${changelog_gz} COMMAND ${GZIP} -9nc ${pkg}/changelog > ${changelog_gz}
                   DEPENDS ${pkg}/changelog VERBATIM)
add_custom_command(OUTPUT ${manpage_gz} COMMAND ${GZIP} -9nc ${pkg}/kostmo.1 > ${manpage_gz}
                   DEPENDS ${pkg}/kostmo.1 VERBATIM)
add_custom_target(kostmo_packaging_docs ALL DEPENDS ${changelog_gz} ${manpage_gz})

install(TARGETS kostmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg}/${KOSTMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${KOSTMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The Meal-Master file type; the package's trigger of shared-mime-info rebuilds the database.
install(FILES ${pkg}/${KOSTMO_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${KOSTMO_APP_ID}.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/app/kostmo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/app/${size}x${size}/kostmo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${manpage_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Named after the package, not the project.
install(FILES ${pkg}/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kostmo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kostmo)
set(CPACK_PACKAGE_VENDOR "Kostmo-Entwickler")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.0")
set(CPACK_PACKAGE_CONTACT "${KOSTMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "nutrition and recipe manager with a German user interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Kostmo keeps a table of foods with ten nutrients per 100 g, records what\n"
       "each user eats and compares the daily totals with the user's reference\n"
       "values. It computes those values from sex, age and activity, keeps the\n"
       "users' own recipes and collections of recipes in the Meal-Master text\n"
       "format, draws intake charts and exports the records for spreadsheets.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KOSTMO_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the linked shared libraries; the platform plugin and the
# translations are loaded at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
