# The Debian package (scripts/package): everything the install rules put below /usr, with the
# dependencies worked out from the binaries by dpkg-shlibdeps.

# Debian's own documents of the package: its copyright and its (native) change log.
set(_debian ${PROJECT_SOURCE_DIR}/data/debian)
set(_changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${_debian}/changelog ${_changelog}
  DEPENDS ${_debian}/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${_changelog})
install(FILES ${_debian}/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A placeholder (the .invalid domain has no mail), kept only because Debian requires a maintainer.
set(CPACK_PACKAGE_CONTACT "Quillmark <dev@quillmark.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt text and files with a one-time pad")
# The extended description, lines within 80 columns; the summary above is the synopsis.
set(CPACK_PACKAGE_DESCRIPTION "Quillmark encrypts the text of its editor and whole files with a one-time
pad: a key file of random bytes spent from front to back, combined with a
substitution cipher derived from a password. It remembers how far each key
file is spent, so that no key byte is used twice. The package holds the
desktop program (German user interface), its command-line companion
quillmark-cli, the desktop entry, the file types of cipher files (.qmk) and
ASCII-6-bit text (.asc), and the manual pages.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window-system plugins and its German texts (file dialogs, Yes/No) at run time;
# dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
