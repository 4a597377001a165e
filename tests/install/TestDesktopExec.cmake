# SPDX-License-Identifier: GPL-3.0-or-later
# The Exec value of the installed desktop entry, for paths that need the desktop entry's quoting
# and escapes. The same paths give the same values in the autostart entry (TestSettings).
include(${SOURCE_DIR}/packaging/DesktopEntry.cmake)

function(check_exec path expected)
    tallybird_desktop_exec("${path}" exec)
    if(NOT exec STREQUAL expected)
        message(SEND_ERROR "${path}\n  gives  ${exec}\n  wanted ${expected}")
    endif()
endfunction()

check_exec([[/usr/bin/tallybird]]            [["/usr/bin/tallybird"]])
check_exec([[/opt/My Apps/bin/tallybird]]    [["/opt/My Apps/bin/tallybird"]])
check_exec([[/opt/my "best" app/tallybird]]  [["/opt/my \\"best\\" app/tallybird"]])
check_exec([[/opt/$HOME/`id`/tallybird]]     [["/opt/\\$HOME/\\`id\\`/tallybird"]])
check_exec([[/opt/a\b/tallybird]]            [["/opt/a\\\\b/tallybird"]])
check_exec([[/opt/100%/tallybird]]           [["/opt/100%%/tallybird"]])
check_exec([[/opt/a;b&c|d<e>f/tallybird]]    [["/opt/a;b&c|d<e>f/tallybird"]])
check_exec("/opt/tab\there/tallybird"        [["/opt/tab\there/tallybird"]])
check_exec("/opt/line\nbreak/tallybird"      [["/opt/line\nbreak/tallybird"]])
