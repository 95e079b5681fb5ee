# Installing Wendax like any Linux program, and its Debian package:
#   cmake --install BUILD --prefix P   bin/, share/wendax/, share/man/man1/, share/doc/wendax/
#   (cd BUILD && cpack -G DEB)         wendax_VERSION_ARCH.deb for /usr
include(GNUInstallDirs)

install(TARGETS wendax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET wendax-pgp)
  install(TARGETS wendax-pgp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# share/wendax/ is where an installed wendax looks for WENDAX.DOC last (../share/wendax
# from its bin/); the sample WENDAX.CFG and config.txt are to be copied from there.
set(WX_SHARE_FILES ${CMAKE_SOURCE_DIR}/data/WENDAX.CFG ${CMAKE_SOURCE_DIR}/data/config.txt)
if(EXISTS ${CMAKE_SOURCE_DIR}/doc/WENDAX.DOC)
  list(APPEND WX_SHARE_FILES ${CMAKE_SOURCE_DIR}/doc/WENDAX.DOC)
endif()
install(FILES ${WX_SHARE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/wendax)
install(FILES ${CMAKE_SOURCE_DIR}/man/wendax.1 ${CMAKE_SOURCE_DIR}/man/wendax-pgp.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME wendax)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "The Wendax project")
set(CPACK_PACKAGE_CONTACT "The Wendax project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen PGP front-end for FidoNet mail messages")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "A menu-driven front-end on an 80x25 text screen for a PGP 2.x command-line\n"
       "program. A mail editor starts it on one FidoNet-style message, which it signs,\n"
       "clear-signs, encrypts, checks or decrypts with PGP, collars and uncollars; it\n"
       "also browses PGP 2.x keyrings and runs PGP's key commands. wendax-pgp is a\n"
       "PGP 2.6 command line on GnuPG 1.4 for PGP 2.x keys and on GnuPG 2 for the\n"
       "keys of today (a GnuPG 2 keybox).")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared libraries (libc6, libstdc++6, libtermkey1, libvterm0, ...) come from
# dpkg-shlibdeps; wendax-pgp runs gpg1 and gpg as programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gnupg1, gnupg")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
