# Runs at install time, when the prefix is known (`cmake --install --prefix`,
# or /usr inside the Debian package). The launcher names the command by its
# full path: a desktop started without ~/.local/bin on its PATH still finds it.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(command "${CMAKE_INSTALL_PREFIX}/bin/zelka-ridad")

set(link "${root}/bin/zelka-ridad")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${root}/bin")
file(CREATE_LINK "../${ZELKA_PROGRAM_DIR}/Runner" "${link}" SYMBOLIC)

# Exec takes a quoted argument: inside the quotes \ " ` $ are escaped with a
# backslash, every backslash is then doubled as in any value of the file,
# and % is written %%.
string(REPLACE "\\" "\\\\" quoted "${command}")
string(REGEX REPLACE "([\"`$])" "\\\\\\1" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ZELKA_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" ZELKA_TRY_EXEC "${command}")

set(launcher "${root}/share/applications/zelka-ridad.desktop")
message(STATUS "Installing: ${launcher}")
configure_file("${ZELKA_LAUNCHER_TEMPLATE}" "${launcher}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}" "${launcher}")
