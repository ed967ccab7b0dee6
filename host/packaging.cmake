# The Debian package of the installed desktop application (`cpack` in the
# build folder). The shared libraries' packages are found by dpkg-shlibdeps;
# what the program loads at run time (QML modules, Qt's plug-ins and French
# texts, the fonts: the documents' Chinese, Japanese and Korean letters come
# from fonts-noto-cjk) is listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelka-ridad)
set(CPACK_PACKAGE_VENDOR Zelka)
set(CPACK_PACKAGE_CONTACT "Zelka Ridad <contact@zelka-ridad.ci>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelka Ridad <contact@zelka-ridad.ci>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Gestion d'établissement : réservations, caisse, événements et finances")
# One line per line of the package's description, each under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Zelka Ridad gère les réservations, la caisse, les événements et les
finances des salles, maquis, restaurants et traiteurs. Interface en
français, montants en FCFA.")
# Installed through DESTDIR with the final prefix, so the launcher written at
# install time names /usr/bin/zelka-ridad, not the packaging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtmultimedia, libqt6svg6, qt6-translations-l10n, fonts-noto-core, fonts-noto-cjk")
# Tokens are kept by the desktop's Secret Service; without one a session
# lasts until the program closes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, fonts-noto-color-emoji, gstreamer1.0-plugins-good")
include(CPack)
