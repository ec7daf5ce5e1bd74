# Where `cmake --install` (and the Debian package, built by CPack from the same rules) puts
# things, below the prefix:
#
#   bin/ondrel, bin/tovelin                      the programs
#   <libdir>/libselvrin.so.*                     the update library (versioned SONAME)
#   include/selvrin/, <libdir>/pkgconfig/        its header and pkg-config file
#   share/ondrel/                                the program folder: skin/, Font/, DefaultData/,
#                                                SDK/, Update/ (what the programs open)
#   libexec/ondrel/                              programs the Update/ folders name
#   lib/udev/rules.d/70-ondrel.rules             access to our devices' hidraw nodes
#   share/applications, share/metainfo, share/icons/hicolor
#
# Every path a program needs at run time is relative to its own location, so the tree works
# under any prefix and DESTDIR, and the staged build tree works the same way.

include(GNUInstallDirs)

set(ONDREL_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_DATADIR}/ondrel)
set(ONDREL_INSTALL_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/ondrel)
# udev reads /usr/lib/udev/rules.d and /etc/udev/rules.d (and, on recent systems,
# /usr/local/lib/udev/rules.d); a prefix elsewhere installs the rule where nothing reads it,
# and the program then names it (see README).
set(ONDREL_INSTALL_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Folder below the prefix where the udev rule is installed")
set(ONDREL_UDEV_RULE_NAME 70-ondrel.rules)
set(ONDREL_APP_ID org.ondrel.Ondrel)

# ondrel_relative_path(OUT FROM TO): TO seen from FROM, both below the prefix.
function(ondrel_relative_path out from to)
    file(RELATIVE_PATH relative /prefix/${from} /prefix/${to})
    if(relative STREQUAL "")
        set(relative .)
    endif()
    set(${out} ${relative} PARENT_SCOPE)
endfunction()

# The program folder seen from bin/: the installed programs find their data there.
ondrel_relative_path(ONDREL_PROGRAM_DIR_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${ONDREL_INSTALL_PROGRAM_DIR})
# The library folder seen from bin/: the run path of the installed updater.
ondrel_relative_path(ONDREL_LIB_DIR_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
# The rule seen from the program folder: named by the program when a node cannot be opened.
ondrel_relative_path(ONDREL_UDEV_RULE_FROM_PROGRAM_DIR ${ONDREL_INSTALL_PROGRAM_DIR}
                     ${ONDREL_INSTALL_UDEV_RULES_DIR}/${ONDREL_UDEV_RULE_NAME})
