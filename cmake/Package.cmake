# Installs the game the way a Linux game is laid out under a prefix, and packs it as a .deb:
#
#   bin/quellbrook                                  the game; it finds the rest relative to itself
#   share/quellbrook/content/                       shaders, missions, fonts.conf, licences
#   share/quellbrook/houses/                        the baked houses and their scene index
#   share/applications/quellbrook.desktop           the menu entry
#   share/icons/hicolor/<n>x<n>/apps/quellbrook.png the icon, drawn by tools/icon at each size
#   share/doc/quellbrook/copyright                  the licences, where Debian looks for them
#
# scripts/package configures a build with the prefix /usr and runs CPack on it.

include(GNUInstallDirs)

set(QB_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quellbrook)
set(QB_ICON_SIZES 16 24 32 48 64 128 256 512)

install(TARGETS quellbrook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The authored content the game reads at run time. House sources stay behind: the game reads
# only their baked form.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${QB_SHARE_DIR}/content
        PATTERN "houses" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/houses/ DESTINATION ${QB_SHARE_DIR}/houses
        FILES_MATCHING PATTERN "*.json")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/quellbrook.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/content/licenses.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The icon at every size, drawn at build time.
set(QB_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size ${QB_ICON_SIZES})
  list(APPEND icon_files ${QB_ICON_DIR}/${size}x${size}/apps/quellbrook.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND icon --out ${QB_ICON_DIR} ${QB_ICON_SIZES}
  DEPENDS icon
  COMMENT "Drawing the icon at ${QB_ICON_SIZES}")
add_custom_target(icons ALL DEPENDS ${icon_files})
foreach(size ${QB_ICON_SIZES})
  install(FILES ${QB_ICON_DIR}/${size}x${size}/apps/quellbrook.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellbrook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quellbrook")
set(CPACK_PACKAGE_CONTACT "Quellbrook maintainers <maintainers@quellbrook.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tactical room-clearing game")
# The summary is the control file's first line; CPack indents the long text under it.
set(CPACK_PACKAGE_DESCRIPTION "Lead one operator through a house under a fixed high camera and clear it room by\n\
room: shoot or shout hostiles into surrender, secure hostages, open, kick or blow doors,\n\
cut booby traps and throw flash, frag and smoke grenades. Every play of a house is a new\n\
round, rated and paid, and credits buy gear in the lobby.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quellbrook.invalid/")
# The shared libraries the binary links come from dpkg-shlibdeps; what it loads at run time
# (the GL drivers through libepoxy) and the fonts it asks fontconfig for are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libegl1, libgles2, libegl-mesa0, libgl1-mesa-dri, fontconfig-config, fonts-inter, fonts-jetbrains-mono, fonts-noto-core, fonts-noto-cjk, fonts-thai-tlwg")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
