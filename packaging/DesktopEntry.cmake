# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the desktop entry at install time, so that its Exec names the program where this install
# puts it: "cmake --install --prefix" chooses the prefix after the build was configured.

# The value of a desktop entry's Exec key that runs the one program at "path": the path quoted as
# an Exec argument ('"', '`', '$' and '\' escaped inside double quotes, '%' doubled against field
# codes), then the escapes of a string value. The autostart entry is written by the same rules
# (QuoteExecArgument and EscapeDesktopString in src/core/Settings.cpp): the two must agree.
function(tallybird_desktop_exec path out_var)
    set(quoted "${path}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(quoted "\"${quoted}\"")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\n" "\\n" quoted "${quoted}")
    string(REPLACE "\r" "\\r" quoted "${quoted}")
    string(REPLACE "\t" "\\t" quoted "${quoted}")
    set(${out_var} "${quoted}" PARENT_SCOPE)
endfunction()

# Installs the entry made from "template" into "applications_dir" under the install prefix, with
# Exec naming "program" (relative paths are taken from the prefix). DESTDIR is honoured, and the
# file goes into the install manifest like every other installed file.
function(tallybird_install_desktop_entry template applications_dir program)
    cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
    cmake_path(ABSOLUTE_PATH applications_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
    tallybird_desktop_exec("${program}" TALLYBIRD_EXEC)
    cmake_path(GET template STEM LAST_ONLY entry_name)
    set(entry "${applications_dir}/${entry_name}")
    message(STATUS "Installing: $ENV{DESTDIR}${entry}")
    configure_file("${template}" "$ENV{DESTDIR}${entry}" @ONLY)
    set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${entry}" PARENT_SCOPE)
endfunction()
