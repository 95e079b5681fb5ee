# Installing Wendax like any Linux program, and its Debian package:
#   cmake --install BUILD --prefix P   bin/, share/wendax/, share/man/man1/, share/doc/wendax/
#   (cd BUILD && cpack -G DEB)         wendax_VERSION_ARCH.deb for /usr
include(GNUInstallDirs)

install(TARGETS wendax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(WX_PROGRAMS wendax)
if(TARGET wendax-pgp)
  install(TARGETS wendax-pgp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND WX_PROGRAMS wendax-pgp)
endif()
# A stripped install (cpack, install --strip) also drops the compiler's .comment and the
# .note sections, as Debian's own packaging tools do.
foreach(program ${WX_PROGRAMS})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    endif()")
endforeach()

# share/wendax/ is where an installed wendax looks for WENDAX.DOC last (../share/wendax
# from its bin/); the sample WENDAX.CFG and config.txt are to be copied from there.
set(WX_SHARE_FILES ${CMAKE_SOURCE_DIR}/data/WENDAX.CFG ${CMAKE_SOURCE_DIR}/data/config.txt)
if(EXISTS ${CMAKE_SOURCE_DIR}/doc/WENDAX.DOC)
  list(APPEND WX_SHARE_FILES ${CMAKE_SOURCE_DIR}/doc/WENDAX.DOC)
endif()
install(FILES ${WX_SHARE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/wendax)
# Man pages and the changelog go in compressed, as Debian's policy wants them: gzip -9n
# (no name or time stamp in the header, so the bytes depend on the text alone).
set(WX_GZIPPED)
foreach(source man/wendax.1 man/wendax-pgp.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_BINARY_DIR}/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
                     COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${gz}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND WX_GZIPPED ${gz})
endforeach()
add_custom_target(wx_gzipped ALL DEPENDS ${WX_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/gz/wendax.1.gz ${CMAKE_BINARY_DIR}/gz/wendax-pgp.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/debian/wendax.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME wendax)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright
              ${CMAKE_BINARY_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME wendax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Wendax project")
# The package's Maintainer field; a distributor sets its own.
set(WX_MAINTAINER "The Wendax project <wendax@example.org>" CACHE STRING
    "The Maintainer of the Debian package: a name and an e-mail address")
set(CPACK_PACKAGE_CONTACT "${WX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen PGP front-end for FidoNet mail messages")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "A menu-driven front-end on an 80x25 text screen for a PGP 2.x command-line\n"
       "program. A mail editor starts it on one FidoNet-style message, which it signs,\n"
       "clear-signs, encrypts, checks or decrypts with PGP, collars and uncollars; it\n"
       "also browses PGP 2.x keyrings and GnuPG 2 keyboxes and runs PGP's key\n"
       "commands.\n"
       ".\n"
       "wendax-pgp is a PGP 2.6 command line on GnuPG 2 for the keys of today (a\n"
       "GnuPG 2 home, found without any set-up) and on GnuPG 1.4 (package gnupg1)\n"
       "for PGP 2.x keys.")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared libraries (libc6, libstdc++6, libtermkey1, libvterm0, ...) come from
# dpkg-shlibdeps; wendax-pgp runs gpg (GnuPG 2) and, for PGP 2.x keyrings only, gpg1 as
# programs: without gnupg1 that path says which package to install. debian/control says
# the same for dpkg-buildpackage.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gnupg")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnupg1")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_project_config.cmake)
include(CPack)
