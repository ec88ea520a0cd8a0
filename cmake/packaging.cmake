# What installs where, and the Debian package made from the same rules (cpack -G DEB).
include(GNUInstallDirs)
# Folders are made rwxr-xr-x whatever the umask of whoever installs or packages: Debian's users
# often have 002, and a package whose folders are group-writable is refused by lintian.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(PADLOOM_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the controller access rule is installed, relative to the prefix")
set(PADLOOM_APP_ID org.padloom.Padloom)
install(TARGETS Padloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command is lower case, as Debian's are; "Padloom", as it was first installed, stays a link to
# it, with its man page.
file(CREATE_LINK padloom ${CMAKE_CURRENT_BINARY_DIR}/Padloom-command SYMBOLIC)
file(CREATE_LINK padloom.1.gz ${CMAKE_CURRENT_BINARY_DIR}/Padloom-manpage SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Padloom-command DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME Padloom)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Padloom-manpage DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME Padloom.1.gz)
install(FILES packaging/linux/70-padloom.rules DESTINATION ${PADLOOM_UDEV_RULES_DIR})
install(FILES packaging/linux/${PADLOOM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The version in the man page, the metainfo and the changelog is the project's, like the binary's
# and the package's.
configure_file(packaging/linux/${PADLOOM_APP_ID}.metainfo.xml.in ${PADLOOM_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${PADLOOM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian wants the man page and the changelog compressed, without a timestamp in the archive.
foreach(source packaging/linux/padloom.1 packaging/debian/changelog)
    get_filename_component(name ${source} NAME)
    configure_file(${source}.in ${name} @ONLY)
    execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/${name}
                    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/padloom.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/padloom)
# An example, not a service of the package: the user copies and enables it (see the README).
install(FILES packaging/linux/padloom-headless.service DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/padloom/examples)
foreach(size 64 128 256 512)
    install(FILES packaging/icons/padloom${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${PADLOOM_APP_ID}.png)
endforeach()

# A Debian package from the same install rules: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME padloom)
set(CPACK_PACKAGE_VENDOR "Padloom")
set(CPACK_PACKAGE_CONTACT "Padloom developers <developers@padloom.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Manta pad controller as a MIDI instrument")
set(CPACK_PACKAGE_DESCRIPTION "Padloom turns a Manta, a USB controller with 48 hexagonal pressure-sensing
pads, into a MIDI instrument with two virtual MIDI ports, editable note
layouts and expression curves, and XML presets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 libraries are loaded at run time, so the shared-library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
